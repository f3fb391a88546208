/*
 * Turns literal JSON into scripted replies and reads queries and table models back as plain text
 * to compare. An answer runs when its request arrives and holds only the pointer to its JSON, so
 * that text must outlive it, as a string literal does.
 */
#include "support/ui/report_pages.h"

#include <QUrlQuery>

namespace testenv {

FakeReply jsonReply(const char* json, int delayMs) { return FakeReply{.body = QByteArray(json), .delayMs = delayMs}; }

Answer always(const char* json, int delayMs) {
  return [json, delayMs](const LoggedRequest&) { return jsonReply(json, delayMs); };
}

Answer metaThen(const char* meta, const char* report, int metaDelayMs) {
  return [=](const LoggedRequest& request) {
    return queryValue(request, "meta_only") == "1" ? jsonReply(meta, metaDelayMs) : jsonReply(report);
  };
}

QByteArray queryValue(const LoggedRequest& request, const QByteArray& key) {
  // Matching on the key plus '=' keeps "to" from matching "total=5"; of repeated keys the first
  // wins.
  for (const QByteArray& item : request.query().split('&'))
    if (item.startsWith(key + '=')) return QByteArray::fromPercentEncoding(item.mid(key.size() + 1));
  return {};
}

QStringList headers(const QAbstractItemModel* model) {
  QStringList out;
  for (int c = 0; c < model->columnCount(); ++c) out << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  return out;
}

QStringList rowTexts(const QAbstractItemModel* model, int row) {
  QStringList out;
  for (int c = 0; c < model->columnCount(); ++c) out << model->index(row, c).data().toString();
  return out;
}

}  // namespace testenv
