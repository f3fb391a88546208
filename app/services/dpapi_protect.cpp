#ifdef _WIN32

#include "dpapi_protect.h"

#include <windows.h>

#include <dpapi.h>

#include <limits>

namespace {

// Ties blobs to this use, so a blob made for another purpose of the same user is not accepted.
constexpr std::string_view kEntropy = "Tenvalo auth token v1";

bool Fits(std::string_view bytes) { return bytes.size() <= std::numeric_limits<DWORD>::max(); }

DATA_BLOB BlobOf(std::string_view bytes) {
  return DATA_BLOB{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

// Copies the system's output and frees it; a secret is wiped before it goes back to the system.
std::string TakeOutput(DATA_BLOB& output, bool secret) {
  std::string bytes(reinterpret_cast<const char*>(output.pbData), output.cbData);
  if (secret) SecureZeroMemory(output.pbData, output.cbData);
  LocalFree(output.pbData);
  return bytes;
}

}  // namespace

std::optional<std::string> dpapiProtect(std::string_view plain) {
  if (!Fits(plain)) return std::nullopt;
  DATA_BLOB input = BlobOf(plain);
  DATA_BLOB entropy = BlobOf(kEntropy);
  DATA_BLOB output{};
  if (!CryptProtectData(&input, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)) {
    return std::nullopt;
  }
  return TakeOutput(output, false);
}

std::optional<std::string> dpapiUnprotect(std::string_view blob) {
  if (blob.empty() || !Fits(blob)) return std::nullopt;
  DATA_BLOB input = BlobOf(blob);
  DATA_BLOB entropy = BlobOf(kEntropy);
  DATA_BLOB output{};
  if (!CryptUnprotectData(&input, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)) {
    return std::nullopt;
  }
  return TakeOutput(output, true);
}

#endif
