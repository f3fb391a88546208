// Money and typed amounts as the app shows and reads them.
#pragma once

#include <QString>
#include <QtGlobal>

#include <compare>
#include <optional>

// An amount of money in kuruş, the hundredth of a lira. Core keeps amounts as whole kuruş, so sums
// and totals are exact; the server writes them as lira with two decimals at most.
struct Kurus {
  qint64 value = 0;

  constexpr Kurus() = default;
  constexpr explicit Kurus(qint64 kurus) : value(kurus) {}
  // As a JSON body carries it.
  double lira() const { return double(value) / 100; }

  friend constexpr auto operator<=>(Kurus, Kurus) = default;
  friend constexpr Kurus operator+(Kurus a, Kurus b) { return Kurus(a.value + b.value); }
  friend constexpr Kurus operator-(Kurus a, Kurus b) { return Kurus(a.value - b.value); }
  constexpr Kurus& operator+=(Kurus other) {
    value += other.value;
    return *this;
  }
};

// A lira amount in whole kuruş, halves away from zero as the amount's shortest decimal text writes
// it: 1.005 is 101 kuruş, though the stored double lies just below it. Not finite reads as 0, and
// an amount beyond the range of kuruş as the nearest end of it.
Kurus kurusOf(double lira);
// `rate` percent of an amount, rounded the same way.
Kurus percentOf(Kurus amount, double rate);

// Turkish lira: "₺" before the amount, "." between thousands, "," before the decimals, "-" before
// the symbol for a negative amount; halves round away from zero.
class LiraFormat {
 public:
  explicit LiraFormat(int decimals = 2) : decimals_(decimals < 0 ? 0 : decimals) {}
  QString operator()(double amount) const;
  QString operator()(Kurus amount) const;

 private:
  int decimals_;
};

inline LiraFormat liraFormat(int decimals = 2) { return LiraFormat(decimals); }
inline QString lira(double amount) { return LiraFormat()(amount); }
inline QString lira(Kurus amount) { return LiraFormat()(amount); }

// An amount typed by the user. Blank text is Empty (the field keeps its default), text that reads
// as a number is Ok, anything else is Invalid and must not be sent.
struct TypedAmount {
  enum Status { Empty, Ok, Invalid };
  Status status = Empty;
  double value = 0;
};

// Trimmed, "," read as "."; the display form "1.250,50" reads as 1250.50.
TypedAmount readTypedAmount(const QString& typed);

// A typed whole number (minutes, hours): trimmed; blank is Empty, digits with an optional sign
// Ok, anything else (a fraction, letters, a thousands dot) Invalid.
struct TypedWhole {
  TypedAmount::Status status = TypedAmount::Empty;
  qint64 value = 0;
};
TypedWhole readTypedWhole(const QString& typed);

// The refusal shown next to a field whose amount does not read.
inline const QString kInvalidNumberText = QStringLiteral("Geçerli bir sayı girin.");
// The same naming its field ("Fiyat: Geçerli bir sayı girin."), and the tab that holds it when
// the form showed another ("Hatırlatma saati (Hatırlatıcı / Mesaj sekmesinde): …").
QString invalidNumberText(const QString& field, const QString& tab = {});
