// The shell's pages, the side panel's entries and what the top bar reads from the session.
#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

// The pages of the shell, in their fixed order. `lock` is a command: it never becomes current.
enum class PanelPage {
  home,
  customerNew,
  customers,
  customerGroups,
  appointments,
  cashSale,
  services,
  products,
  suppliers,
  brands,
  warehouse,
  surveys,
  categories,
  packages,
  staff,
  bulkMessage,
  onlineBooking,
  servicePrices,
  companySettings,
  messageTemplates,
  integrations,
  reportStaff,
  reportCustomer,
  reportProduct,
  reportService,
  reportStatus,
  support,
  account,
  notes,
  changeFirm,
  changePassword,
  social,
  lock,
};

// Every value in order.
const QList<PanelPage>& allPanelPages();
// "PanelPage.<name>".
QString panelPageText(PanelPage page);

// Whether going from one page to another keeps the page view that is shown: the same value, or the
// two entries of the service catalogue. Every other switch builds the page anew.
bool keepsPageView(PanelPage from, PanelPage to);

// The title a page carries: its side-panel label, or its account-menu text for the pages that
// only the account menu opens.
QString pageTitle(PanelPage page);

// One row of the side panel: a plain entry (one page) or a group (several pages under a key).
struct PanelSubEntry {
  PanelPage page;
  QString label;
};
struct PanelEntry {
  QString icon;  // material icon name
  QString label;
  PanelPage page = PanelPage::home;  // plain entries only
  QString groupKey;                  // empty for a plain entry
  QList<PanelSubEntry> pages;        // a group's pages in order
  bool isGroup() const { return !groupKey.isEmpty(); }
};
const QList<PanelEntry>& panelEntries();

// Which group is open in the side panel, following the current page and the user's taps.
class PanelSidebarState {
 public:
  explicit PanelSidebarState(PanelPage current) : openGroup_(groupFor(current)) {}

  // "customer", "product", "settings", "report", or absent for a page outside the groups.
  static std::optional<QString> groupFor(PanelPage page);

  // The shell shows a new current page: its group opens; a page outside the groups changes nothing.
  void follow(PanelPage current);
  // Closes the group when it is open, else opens it (closing any other).
  void toggle(const QString& key);
  void open(const QString& key) { openGroup_ = key; }

  const std::optional<QString>& openGroup() const { return openGroup_; }

 private:
  std::optional<QString> openGroup_;
};

// What the top bar shows of the business record, with its fallbacks.
struct TopBarFigures {
  QString businessName;
  qint64 whatsappCredit = 100;
  qint64 smsCredit = 0;
  bool whatsappConnected = false;

  static TopBarFigures fromFirm(const std::optional<Json>& firm);

  // Wide: the full chip texts; narrow: only the numbers.
  QString whatsappLabel(bool wide) const;
  QString smsLabel(bool wide) const;
  // The green dot: only in the wide layout and only while connected.
  bool whatsappLive(bool wide) const { return wide && whatsappConnected; }
};

// The greeting's first name: the full name up to its first space, "Kullanıcı" without a user.
QString firstName(const std::optional<QString>& fullName);
// The avatar's letter: the first letter of the first name in capitals, "U" when it is empty.
QString nameInitial(const QString& firstName);
// "Selam, " and the first name in capitals (language-independent case mapping).
QString greeting(const QString& firstName);
