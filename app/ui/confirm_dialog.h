// The yes/no question before a deletion or cancellation, and a notice with one button.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace ConfirmTexts {
inline const QString cancel = QStringLiteral("Vazgeç");
inline const QString ok = QStringLiteral("Tamam");
}

// True for the verb button; the cancel button ("Vazgeç" unless a page names its own), Escape and
// a click outside the dialog give false.
QCoro::Task<bool> confirmAction(QWidget* parent, QString title, QString question, QString verb,
                                QString cancel = ConfirmTexts::cancel);

// The question before a deletion: the cancel button and "Sil".
inline QCoro::Task<bool> confirmDeletion(QWidget* parent, QString title, QString question,
                                         QString cancel = ConfirmTexts::cancel) {
  return confirmAction(parent, std::move(title), std::move(question), QStringLiteral("Sil"), std::move(cancel));
}

// A title over a text (plain, its line breaks kept) and "Tamam"; a click outside closes it too.
// Resumes once it is closed.
QCoro::Task<void> showNotice(QWidget* parent, QString title, QString text);
