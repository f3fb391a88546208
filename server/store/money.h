#pragma once

#include "http/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <string>
#include <variant>

namespace tenvalo::server {

// No amount goes beyond 100,000,000 lira, either way.
inline constexpr qint64 largestKurus = 100'000'000LL * 100;

// Money is kept as whole kuruş and written in lira with at most two decimals: 1250 -> 12.5,
// 1200 -> 12. A fractional amount is a number that dumpJson writes from its kuruş (liraText).
ordered_json moneyJson(qint64 kurus);
// The exact lira text of an amount: 1250 -> "12.5", 1205 -> "12.05", -5 -> "-0.05", 1200 -> "12".
std::string liraText(qint64 kurus);
// The kuruş of a number that is exactly a whole count of kuruş over 100; nothing otherwise.
std::optional<qint64> exactKurus(double lira);

// The amount as the app shows money: "₺1.250,00", "-₺75,00", "₺0,00".
QString liraDisplay(qint64 kurus);

enum class AmountError { unreadable, beyondLimit };

// A lira amount sent by the client (a number, or a text with "." or "," before at most two
// decimals) in kuruş, or why it is refused.
std::variant<qint64, AmountError> readKurus(const ordered_json& value);
// The same, but read to the kuruş with any further decimals rounded half away from zero, as a
// price worked out by the client may carry them: 12.345 -> 1235, -0.005 -> -1, "2,675" -> 268.
std::variant<qint64, AmountError> roundedKurus(const ordered_json& value);

}  // namespace tenvalo::server
