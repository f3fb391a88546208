// WideToUtf8: what the engine receives for each kind of wide text.
#include <string>

#include "harness.h"
#include "host_main.h"

namespace {

// Checks WideToUtf8 on valid text, invalid text, null and over-long input. Invalid UTF-16 has to
// give an empty result for the whole text, not a partial or repaired one, and input is cut at
// 32767 units before it is judged. Bytes() turns UTF-8 literals into plain strings for the
// comparisons.
std::string Bytes(const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); }

}  // namespace

TEST_CASE(wide_texts_convert_to_utf8_or_to_empty_when_invalid) {
  struct Row {
    const char* what;
    std::wstring input;
    std::string expected;
  };
  const Row rows[] = {
      {"empty", L"", ""},
      {"ascii", L"Tenvalo --flag=1", "Tenvalo --flag=1"},
      {"turkish letters", L"\u0130stanbul \u00e7\u011f\u0131\u015f\u00f6\u00fc \u00c7\u011e\u0130\u015e\u00d6\u00dc",
       Bytes(u8"İstanbul çğışöü ÇĞİŞÖÜ")},
      {"pair outside the basic plane", L"yaprak \U0001F33F", Bytes(u8"yaprak 🌿")},
      {"unpaired high surrogate inside", std::wstring(L"a") + L'\xD800' + L"b", ""},
      {"unpaired low surrogate alone", std::wstring(1, L'\xDC00'), ""},
      {"surrogates in the wrong order", std::wstring(L"\xDC00\xD800", 2), ""},
      {"high surrogate at the end", std::wstring(L"abc") + L'\xD83C', ""},
  };
  for (const Row& row : rows) {
    const std::string got = WideToUtf8(row.input.c_str());
    // Reports by row name and carries on, so one run shows the outcome of the whole table.
    if (got != row.expected) harness::Fail(__FILE__, __LINE__, std::string(row.what) + ": got " + harness::Show(got));
  }
}

TEST_CASE(null_gives_the_empty_text) { CHECK_EQ(WideToUtf8(nullptr), std::string()); }

TEST_CASE(input_is_cut_at_32767_units) {
  const std::wstring longText(40000, L'a');
  CHECK_EQ(WideToUtf8(longText.c_str()).size(), size_t{32767});

  // A pair that the cut splits leaves an unpaired surrogate: the whole text is refused.
  const std::wstring pairAtCut = std::wstring(32766, L'a') + L"\U0001F33F";
  CHECK_EQ(WideToUtf8(pairAtCut.c_str()), std::string());

  // The pair takes units 32766 and 32767 and just fits. The result is 32765 + 4 = 32769 bytes, so
  // the limit counts input units and not output bytes.
  const std::wstring pairBeforeCut = std::wstring(32765, L'a') + L"\U0001F33F";
  CHECK_EQ(WideToUtf8(pairBeforeCut.c_str()), std::string(32765, 'a') + Bytes(u8"🌿"));
}

HARNESS_MAIN()
