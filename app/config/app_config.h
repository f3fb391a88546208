#pragma once

#include <QString>

namespace AppConfig {
// Fixed when the app is built; nothing changes it at run time.
inline const QString apiBaseUrl = QStringLiteral(TENVALO_API_BASE_URL);
}  // namespace AppConfig
