/*
 * Holds the shell's navigation tables and the rules read from them, along with the top bar's
 * figures and name texts. panelEntries is the central table: pageTitle builds its map from it and
 * PanelSidebarState finds a page's group by walking it, so an entry added there gets its title and
 * group with no further change. The tables are built on first use and then stay unchanged, so the
 * references handed out remain valid while the program runs. The sidebar's open group is the state
 * that moves, through page changes and taps.
 */
#include "core/shell/panel_page.h"

#include <QHash>

namespace {

// The switch has no default, so a compiler with switch warnings on can point at a page added to
// the enum but not here. Names must stay within Latin-1, as panelPageText converts them from it.
const char* pageName(PanelPage page) {
  switch (page) {
    case PanelPage::home: return "home";
    case PanelPage::customerNew: return "customerNew";
    case PanelPage::customers: return "customers";
    case PanelPage::customerGroups: return "customerGroups";
    case PanelPage::appointments: return "appointments";
    case PanelPage::cashSale: return "cashSale";
    case PanelPage::services: return "services";
    case PanelPage::products: return "products";
    case PanelPage::suppliers: return "suppliers";
    case PanelPage::brands: return "brands";
    case PanelPage::warehouse: return "warehouse";
    case PanelPage::surveys: return "surveys";
    case PanelPage::categories: return "categories";
    case PanelPage::packages: return "packages";
    case PanelPage::staff: return "staff";
    case PanelPage::bulkMessage: return "bulkMessage";
    case PanelPage::onlineBooking: return "onlineBooking";
    case PanelPage::servicePrices: return "servicePrices";
    case PanelPage::companySettings: return "companySettings";
    case PanelPage::messageTemplates: return "messageTemplates";
    case PanelPage::integrations: return "integrations";
    case PanelPage::reportStaff: return "reportStaff";
    case PanelPage::reportCustomer: return "reportCustomer";
    case PanelPage::reportProduct: return "reportProduct";
    case PanelPage::reportService: return "reportService";
    case PanelPage::reportStatus: return "reportStatus";
    case PanelPage::support: return "support";
    case PanelPage::account: return "account";
    case PanelPage::notes: return "notes";
    case PanelPage::changeFirm: return "changeFirm";
    case PanelPage::changePassword: return "changePassword";
    case PanelPage::social: return "social";
    case PanelPage::lock: return "lock";
  }
  // Reached only by a value outside the enumerators; panelPageText then gives just the prefix
  // "PanelPage.".
  return "";
}

}  // namespace

const QList<PanelPage>& allPanelPages() {
  static const QList<PanelPage> pages = [] {
    QList<PanelPage> list;
    // Counting works because the enumerators have no values of their own and lock is the last. A
    // page placed after lock would be left out.
    for (int i = 0; i <= static_cast<int>(PanelPage::lock); ++i) list.append(static_cast<PanelPage>(i));
    return list;
  }();
  return pages;
}

QString panelPageText(PanelPage page) { return QStringLiteral("PanelPage.") + QString::fromLatin1(pageName(page)); }

bool keepsPageView(PanelPage from, PanelPage to) {
  if (from == to) return true;
  // The two pages belong to different side panel groups, "product" and "settings", so the view can
  // stay while the open group changes. Going from services to products is no such pair and gives
  // false.
  const auto catalogue = [](PanelPage p) { return p == PanelPage::services || p == PanelPage::servicePrices; };
  return catalogue(from) && catalogue(to);
}

const QList<PanelEntry>& panelEntries() {
  using P = PanelPage;
  // The empty key is what makes isGroup() false for these.
  const auto item = [](const char* icon, const QString& label, P page) {
    return PanelEntry{QString::fromLatin1(icon), label, page, {}, {}};
  };
  // The page is filled from the first sub-entry, customerNew for "customer", so the list must not
  // be empty: first() needs an element.
  const auto group = [](const char* icon, const QString& label, const char* key, QList<PanelSubEntry> pages) {
    return PanelEntry{QString::fromLatin1(icon), label, pages.first().page, QString::fromLatin1(key), pages};
  };
  // Each page stands here at most once. With a page in two groups, groupFor would give the first
  // group while pageTitle would keep the last label.
  static const QList<PanelEntry> entries{
      item("home", QStringLiteral("ANASAYFA"), P::home),
      group("badge", QStringLiteral("MÜŞTERİ"), "customer",
            {{P::customerNew, QStringLiteral("YENİ MÜŞTERİ")},
             {P::customers, QStringLiteral("MÜŞTERİLER")},
             {P::customerGroups, QStringLiteral("MÜŞTERİ GRUBU")}}),
      item("calendar_today", QStringLiteral("RANDEVU TAKVİMİ"), P::appointments),
      item("currency_lira", QStringLiteral("KASA / SATIŞ"), P::cashSale),
      group("inventory_2", QStringLiteral("ÜRÜN / HİZMET"), "product",
            {{P::services, QStringLiteral("HİZMETLER")},
             {P::products, QStringLiteral("ÜRÜNLER")},
             {P::suppliers, QStringLiteral("TEDARİKÇİ")},
             {P::brands, QStringLiteral("MARKA")},
             {P::warehouse, QStringLiteral("DEPO")},
             {P::surveys, QStringLiteral("ANKET")},
             {P::categories, QStringLiteral("KATEGORİ")}}),
      item("card_giftcard", QStringLiteral("PAKET TANIMI"), P::packages),
      item("groups", QStringLiteral("PERSONEL"), P::staff),
      item("mail", QStringLiteral("TOPLU İLETİ"), P::bulkMessage),
      item("event_available", QStringLiteral("ONLINE RANDEVU AYARLARI"), P::onlineBooking),
      group("settings", QStringLiteral("AYARLAR"), "settings",
            {{P::servicePrices, QStringLiteral("HİZMET FİYATLARI")},
             {P::companySettings, QStringLiteral("ŞİRKET AYARLARI")},
             {P::messageTemplates, QStringLiteral("İLETİ ŞABLONLARI")},
             {P::integrations, QStringLiteral("ENTEGRASYONLAR")}}),
      group("bar_chart", QStringLiteral("RAPOR"), "report",
            {{P::reportStaff, QStringLiteral("PERSONEL HAKEDİŞ")},
             {P::reportCustomer, QStringLiteral("MÜŞTERİ RAPORU")},
             {P::reportProduct, QStringLiteral("ÜRÜN RAPORU")},
             {P::reportService, QStringLiteral("HİZMET RAPORU")},
             {P::reportStatus, QStringLiteral("DURUM RAPORU")}}),
      item("support_agent", QStringLiteral("DESTEK"), P::support),
      item("lock", QStringLiteral("EKRANI KİLİTLE"), P::lock),
  };
  return entries;
}

QString pageTitle(PanelPage page) {
  static const QHash<PanelPage, QString> titles = [] {
    QHash<PanelPage, QString> t;
    for (const PanelEntry& e : panelEntries()) {
      // A group's own label is no page's title: customerNew is titled "YENİ MÜŞTERİ", not
      // "MÜŞTERİ". For a plain entry the inner loop has nothing to go through.
      if (!e.isGroup()) t.insert(e.page, e.label);
      for (const PanelSubEntry& sub : e.pages) t.insert(sub.page, sub.label);
    }
    // Pages that only the account menu opens carry the menu's text.
    t.insert(PanelPage::account, QStringLiteral("Hesabım"));
    t.insert(PanelPage::notes, QStringLiteral("Notlarım"));
    t.insert(PanelPage::changeFirm, QStringLiteral("İşletme Değiştir"));
    t.insert(PanelPage::changePassword, QStringLiteral("Şifre Değiştir"));
    t.insert(PanelPage::social, QStringLiteral("Sosyal Medya"));
    return t;
  }();
  // A page in neither the table nor the lines above would get an empty title.
  return titles.value(page);
}

std::optional<QString> PanelSidebarState::groupFor(PanelPage page) {
  for (const PanelEntry& e : panelEntries())
    for (const PanelSubEntry& sub : e.pages)
      if (sub.page == page) return e.groupKey;
  return std::nullopt;
}

void PanelSidebarState::follow(PanelPage current) {
  // Going from customers to home leaves "customer" open, whereas a sidebar constructed on home
  // starts with no group open. Following a page inside a group also reopens that group if the user
  // had closed it.
  if (auto key = groupFor(current)) openGroup_ = key;
}

void PanelSidebarState::toggle(const QString& key) {
  // An absent group equals no key, so with nothing open the tap goes to the else branch. With
  // "customer" open, "report" simply replaces it, as there is room for one key.
  if (openGroup_ == key)
    openGroup_.reset();
  else
    openGroup_ = key;
}

TopBarFigures TopBarFigures::fromFirm(const std::optional<Json>& firm) {
  TopBarFigures f;
  // A null record stands in for a missing firm, so both cases run through the same fallbacks. The
  // credit fallbacks, 100 and 0, match the initial values in the struct and should change together
  // with them.
  static const Json none;
  const Json& record = firm ? *firm : none;
  const QString name = json::text(record, "name");
  // An empty name is treated like a missing one.
  f.businessName = name.isEmpty() ? QStringLiteral("Tenvalo") : name;
  f.whatsappCredit = json::integerOr(record, "whatsapp_credit", 100);
  f.smsCredit = json::integerOr(record, "sms_credit", 0);
  // The text "1" does not count as connected here.
  f.whatsappConnected = json::flag(record, "whatsapp_connected", false);
  return f;
}

QString TopBarFigures::whatsappLabel(bool wide) const {
  const QString number = QString::number(whatsappCredit);
  if (!wide) return number;
  // With 42 credits and a connection, wide gives "Bağlantı aktif  WhatsApp: 42" and narrow gives
  // "42", which says nothing of the connection.
  return (whatsappConnected ? QStringLiteral("Bağlantı aktif  WhatsApp: ") : QStringLiteral("WhatsApp: ")) + number;
}

QString TopBarFigures::smsLabel(bool wide) const {
  const QString number = QString::number(smsCredit);
  return wide ? QStringLiteral("SMS: ") + number : number;
}

QString firstName(const std::optional<QString>& fullName) {
  // Only an absent name becomes "Kullanıcı". An empty one stays empty, and nameInitial then
  // answers "U".
  if (!fullName) return QStringLiteral("Kullanıcı");
  const qsizetype space = fullName->indexOf(QLatin1Char(' '));
  return space < 0 ? *fullName : fullName->left(space);
}

QString nameInitial(const QString& firstName) {
  // Must come before at(0) below, which needs at least one character.
  if (firstName.isEmpty()) return QStringLiteral("U");
  // A letter outside the basic plane is two code units: keep both.
  const qsizetype length = firstName.at(0).isHighSurrogate() && firstName.size() > 1 ? 2 : 1;
  // The capital can be longer than the letter: "ß" becomes "SS".
  return firstName.left(length).toUpper();
}

QString greeting(const QString& firstName) { return QStringLiteral("Selam, ") + firstName.toUpper(); }
