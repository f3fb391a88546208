#include "views/stock/supplier_form_dialog.h"

#include "core/async.h"
#include "services/auth_service.h"
#include "services/call_outcome.h"
#include "theme/app_theme.h"
#include "ui/modal.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

namespace {

const QString kTurkishFlag = QStringLiteral("🇹🇷");
constexpr int kPrefixInset = 12;

// The fixed start of the telephone field: the flag, "+90" in semi-bold and a short divider.
class PhonePrefix : public QWidget {
 public:
  explicit PhonePrefix(QLineEdit* field) : QWidget(field), field_(field) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    flagFont_ = AppTheme::font(AppTheme::Type::lead);
    codeFont_ = AppTheme::font(AppTheme::Type::body, QFont::DemiBold);
    const int w = QFontMetrics(flagFont_).horizontalAdvance(kTurkishFlag) + kGap +
                  QFontMetrics(codeFont_).horizontalAdvance(SupplierTexts::countryCode) + kGap + 1 + kGap;
    resize(w, field->height());
    field->installEventFilter(this);
    field->setTextMargins(w, 0, 0, 0);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == field_ && event->type() == QEvent::Resize) {
      setGeometry(kPrefixInset, 0, width(), field_->height());
    }
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    const auto& c = AppTheme::light();
    QPainter p(this);
    int x = 0;
    p.setFont(flagFont_);
    p.drawText(QRect(x, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, kTurkishFlag);
    x += QFontMetrics(flagFont_).horizontalAdvance(kTurkishFlag) + kGap;
    p.setFont(codeFont_);
    p.setPen(c.text);
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, SupplierTexts::countryCode);
    x += QFontMetrics(codeFont_).horizontalAdvance(SupplierTexts::countryCode) + kGap;
    p.fillRect(QRect(x, height() / 2 - 9, 1, 18), c.border);
  }

 private:
  static constexpr int kGap = 6;
  QLineEdit* field_;
  QFont flagFont_;
  QFont codeFont_;
};

}  // namespace

SupplierFormDialog::SupplierFormDialog(AuthService& auth, std::optional<Json> supplier, QWidget* parent)
    : FormDialogFrame(supplier ? SupplierTexts::dialogEdit : SupplierTexts::dialogNew, Saving::dialogSide, true,
                      parent),
      auth_(auth),
      state_(std::move(supplier)) {
  name_ = new QLineEdit(state_.name);
  name_->setObjectName(QStringLiteral("nameField"));
  name_->setPlaceholderText(SupplierTexts::nameLabel);
  addField(SupplierTexts::nameLabel, name_, true);

  email_ = new QLineEdit(state_.email);
  email_->setObjectName(QStringLiteral("emailField"));
  email_->setPlaceholderText(SupplierTexts::emailHint);
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  addField(SupplierTexts::emailLabel, email_);

  phone_ = new QLineEdit(state_.phone);
  phone_->setObjectName(QStringLiteral("phoneField"));
  phone_->setPlaceholderText(SupplierTexts::phoneHint);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  new PhonePrefix(phone_);
  addField(SupplierTexts::phoneLabel, phone_);

  connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) { state_.name = text; });
  connect(email_, &QLineEdit::textChanged, this, [this](const QString& text) { state_.email = text; });
  connect(phone_, &QLineEdit::textChanged, this, [this](const QString& text) { state_.phone = text; });
  connect(this, &FormDialogFrame::saveRequested, this, [this] { startDetached(save()); });
}

void SupplierFormDialog::refresh() {
  setError(state_.error());
  setSaving(state_.saving());
}

QCoro::Task<void> SupplierFormDialog::save() {
  if (state_.saving()) co_return;
  const std::optional<Json> body = state_.beginSave();
  refresh();
  if (!body) co_return;
  ApiClient& client = auth_.client();
  const QString path = state_.savePath();
  QCoro::Task<Json> request = state_.isEdit() ? client.put(path, *body) : client.post(path, *body);
  const CallOutcome outcome = co_await guarded(this, outcomeOf(std::move(request)));
  if (!outcome) {
    state_.failSave(*outcome.failure);
    refresh();
    co_return;
  }
  // Closed meanwhile ("Kapat"): the page already has its false.
  if (isVisible()) accept();
}

QCoro::Task<bool> showSupplierFormDialog(AuthService& auth, QWidget* parent, std::optional<Json> supplier) {
  QPointer<SupplierFormDialog> dialog = new SupplierFormDialog(auth, std::move(supplier), parent);
  const int result = co_await openModal(dialog);
  if (dialog) dialog->deleteLater();
  co_return result == QDialog::Accepted;
}
