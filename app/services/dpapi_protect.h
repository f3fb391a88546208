// Windows token protection at rest: DPAPI bound to the signed-in Windows user, never showing UI.
// Works on raw bytes; the "v1:" text form is made by the caller.
#pragma once

#ifdef _WIN32

#include <optional>
#include <string>
#include <string_view>

// The protected blob, or nothing when the system refuses.
std::optional<std::string> dpapiProtect(std::string_view plain);

// The plain bytes, or nothing for a blob that is damaged, foreign or of another user.
std::optional<std::string> dpapiUnprotect(std::string_view blob);

#endif
