/*
 * Turns payment and invoice codes into the Turkish labels that the filter, the refund list, the
 * tiles and the rows show. The fixed lists are function-local statics, built on first use and
 * shared afterwards; the tiles are built on each call because their number depends on the
 * argument. The two label lookups search their list in order and differ in what an unmatched code
 * gives.
 */
#include "core/sales/sales_codes.h"

namespace PaymentMethod {

const QList<CodeLabel>& filterEntries() {
  static const QList<CodeLabel> entries{{QString(), QStringLiteral("Tümü")},
                                        {cash, QStringLiteral("Nakit")},
                                        {card, QStringLiteral("Kredi Kartı")},
                                        {transfer, QStringLiteral("Havale")},
                                        {other, QStringLiteral("Diğer")}};
  return entries;
}

const QList<CodeLabel>& refundEntries() {
  // The card code reads "Kart" here but "Kredi Kartı" in the filter, so merging the lists would
  // change a label.
  static const QList<CodeLabel> entries{{cash, QStringLiteral("Nakit")},
                                        {card, QStringLiteral("Kart")},
                                        {transfer, QStringLiteral("Havale")},
                                        {other, QStringLiteral("Diğer")}};
  return entries;
}

QString payLabel(const Json& value) {
  static const QList<CodeLabel> labels{{cash, QStringLiteral("Nakit")},
                                       {card, QStringLiteral("Kredi Kartı")},
                                       {transfer, QStringLiteral("Havale")},
                                       {other, QStringLiteral("Diğer / Bakiye")}};
  const QString code = json::text(value);
  for (const auto& entry : labels)
    if (entry.code == code) return entry.label;
  // An unmatched code is hidden behind the dash, whereas statusLabel shows it.
  return QStringLiteral("—");
}

QList<Tile> tiles(bool allowBalance) {
  QList<Tile> out{{cash, QStringLiteral("Nakit"), QStringLiteral("Kasa")},
                  {card, QStringLiteral("Kredi Kartı"), QStringLiteral("Kart")},
                  {transfer, QStringLiteral("Banka Havale"), QStringLiteral("Banka")}};
  // The balance tile shares the code `other`, which payLabel reads as "Diğer / Bakiye".
  if (allowBalance) out.append({other, QStringLiteral("Bakiye Ekle"), QStringLiteral("Bakiye")});
  return out;
}

}  // namespace PaymentMethod

QString statusLabel(const Json& value) {
  static const QList<CodeLabel> labels{{InvoiceStatus::open, QStringLiteral("Açık")},
                                       {InvoiceStatus::paid, QStringLiteral("Ödendi")},
                                       {InvoiceStatus::partial, QStringLiteral("Kısmi")},
                                       {InvoiceStatus::cancelled, QStringLiteral("İptal")}};
  const QString code = json::text(value);
  for (const auto& entry : labels)
    if (entry.code == code) return entry.label;
  // A state without a label, say "draft", comes back as its own code and so stays visible.
  return code;
}
