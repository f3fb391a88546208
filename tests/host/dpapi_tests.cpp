// DPAPI token protection: what comes back from a blob, and what is refused.
#include <windows.h>

#include <dpapi.h>

#include <string>

#include "harness.h"
#include "services/dpapi_protect.h"

namespace {

// Checks that protected bytes survive the round trip exactly and that altered or unrelated blobs
// give no value instead of wrong bytes. Both cases run through a table and report each bad row by
// description, so one failure does not hide the rest. The generator here makes large repeatable
// input: 131 is odd, so each run of 256 bytes holds every byte value once, starting at 7.
std::string Sample(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xff);
  return bytes;
}

}  // namespace

TEST_CASE(protected_bytes_come_back_unchanged) {
  // The row with embedded NULs passes its length, 23, because a string built from the bare literal
  // would end at its first byte.
  const std::string rows[] = {
      "",
      "x",
      "tvn_3f9c2a7be41d4c0e9a51f0d2c8b7e6a1",
      std::string("\0\x01\xff\xfe nul in the middle\0", 23),
      "\xC4\xB0stanbul \xC3\xA7\xC4\x9F\xC4\xB1\xC5\x9F",
      Sample(100000),
  };
  for (const std::string& plain : rows) {
    const auto blob = dpapiProtect(plain);
    const auto back = blob ? dpapiUnprotect(*blob) : std::nullopt;
    const std::string what = "plain of " + std::to_string(plain.size()) + " bytes: ";
    // The order matters, as the later branches read the blob. The size limit skips the plain-text
    // search for short rows: an empty string is found in any blob, and a single byte may occur by
    // chance.
    if (!blob)
      harness::Fail(__FILE__, __LINE__, what + "not protected");
    else if (plain.size() > 4 && blob->find(plain) != std::string::npos)
      harness::Fail(__FILE__, __LINE__, what + "blob carries the plain text");
    else if (!back || *back != plain)
      harness::Fail(__FILE__, __LINE__, what + "did not come back");
  }
}

TEST_CASE(damaged_or_foreign_blobs_are_refused) {
  const auto blob = dpapiProtect("tvn_secret_token_value");
  CHECK(blob.has_value());
  if (!blob) return;

  std::string flippedEnd = *blob;
  // XOR with a non-zero value is certain to change the byte, whatever it was.
  flippedEnd.back() = static_cast<char>(flippedEnd.back() ^ 0x5a);
  std::string flippedMiddle = *blob;
  flippedMiddle[flippedMiddle.size() / 2] = static_cast<char>(flippedMiddle[flippedMiddle.size() / 2] ^ 0x01);

  // A blob of the same user made without this use's binding.
  std::string unbound;
  std::string plain = "tvn_secret_token_value";
  DATA_BLOB input{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(plain.data())};
  DATA_BLOB output{};
  if (CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)) {
    unbound.assign(reinterpret_cast<const char*>(output.pbData), output.cbData);
    // The system allocates the output, so it is freed here after its bytes are copied.
    LocalFree(output.pbData);
  }
  // An empty result would only repeat the "empty" row and prove nothing about the binding.
  CHECK(!unbound.empty());

  const std::pair<const char*, std::string> rows[] = {
      {"empty", ""},
      {"not a blob", "v1:bm90IGEgYmxvYg=="},
      {"cut short", blob->substr(0, blob->size() / 2)},
      {"last byte changed", flippedEnd},
      {"middle byte changed", flippedMiddle},
      {"made for another use", unbound},
  };
  for (const auto& [what, candidate] : rows) {
    if (dpapiUnprotect(candidate).has_value()) harness::Fail(__FILE__, __LINE__, std::string(what) + ": accepted");
  }
}

HARNESS_MAIN()
