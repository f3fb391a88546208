// Money and typed amounts as the app shows and reads them.
#pragma once

#include <QString>

#include <optional>

// Turkish lira: "₺" before the amount, "." between thousands, "," before the decimals, "-" before
// the symbol for a negative amount; halves round away from zero.
class LiraFormat {
 public:
  explicit LiraFormat(int decimals = 2) : decimals_(decimals) {}
  QString operator()(double amount) const;

 private:
  int decimals_;
};

inline LiraFormat liraFormat(int decimals = 2) { return LiraFormat(decimals); }
inline QString lira(double amount) { return LiraFormat()(amount); }

// An amount typed by the user. Blank text is Empty (the field keeps its default), text that reads
// as a number is Ok, anything else is Invalid and must not be sent.
struct TypedAmount {
  enum Status { Empty, Ok, Invalid };
  Status status = Empty;
  double value = 0;
};

// Trimmed, "," read as "."; the display form "1.250,50" reads as 1250.50.
TypedAmount readTypedAmount(const QString& typed);

// The refusal shown next to a field whose amount does not read.
inline const QString kInvalidNumberText = QStringLiteral("Geçerli bir sayı girin.");
