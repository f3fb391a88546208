// A report page as a test drives it: built against a scripted server whose report path answers
// as the test says, its requests' queries, and the table's texts.
#pragma once

#include "support/fake_http_server.h"
#include "support/test_env.h"
#include "support/ui/widgets.h"
#include "ui/page_context.h"

#include <QAbstractItemModel>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

namespace testenv {

using Answer = std::function<FakeReply(const LoggedRequest&)>;

// A JSON reply, after a delay.
FakeReply jsonReply(const char* json, int delayMs = 0);
// Every request answered with this text.
Answer always(const char* json, int delayMs = 0);
// The filter-list read (meta_only=1) answered with `meta`, every report with `report`.
Answer metaThen(const char* meta, const char* report, int metaDelayMs = 0);
// The value of one query key of a request ("" when absent).
QByteArray queryValue(const LoggedRequest& request, const QByteArray& key);
// Column headers and one row's shown texts.
QStringList headers(const QAbstractItemModel* model);
QStringList rowTexts(const QAbstractItemModel* model, int row);

template <typename Screen>
struct ReportPage {
  Sandbox sandbox;
  FakeHttpServer server;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<Screen> screen;
  QByteArray path;
  Answer answer;  // what the report path answers next

  ReportPage(PanelPage page, const QByteArray& reportPath, Answer first = {})
      : path(reportPath), answer(std::move(first)) {
    server.onDynamic("GET", path, [this](const LoggedRequest& request) { return answer ? answer(request) : FakeReply{}; });
    auth = sandbox.auth(server.baseUrl());
    screen = std::make_unique<Screen>(PageContext{page, *auth, [] {}});
    showAt(screen.get());
  }
  ~ReportPage() { settle(); }

  QList<QByteArray> queries() const {
    QList<QByteArray> out;
    for (const auto& request : server.requestsTo(path)) out << request.query();
    return out;
  }
};

}  // namespace testenv
