#pragma once

#include <QString>

namespace AppConfig {
// Fixed when the app is built; nothing changes it at run time.
inline const QString apiBaseUrl = QStringLiteral(TENVALO_API_BASE_URL);
// The address bulk e-mails go out from, as the bulk messages page names it.
inline const QString noReplySender = QStringLiteral("noreply@tenvalo.com");
}  // namespace AppConfig
