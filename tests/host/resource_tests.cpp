// What Tenvalo.exe carries: its kind of image, icon group 101, the version block and the manifest.
#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace {

// Opens the built Tenvalo.exe as a file or as data and checks what it carries, without running it.
// The program is looked for in the folder of the running test, so the two must be built side by
// side. HostImage maps the program and hands out copies of its resources; the icon and manifest
// tests go through it, while the header test reads raw bytes and the version test uses the version
// API. Structure pointers are laid over those byte buffers, so sizes are checked before entries
// are read, and a buffer has to outlive the pointers into it.
std::wstring HostPath() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L"\\/")) + L"\\Tenvalo.exe";
}

class HostImage {
 public:
  // Mapping as a data file runs no entry point and loads none of the program's imports; resource
  // lookups still work on the handle. A failed load leaves the handle null, which the icon test
  // checks through get().
  HostImage() : module_(LoadLibraryExW(HostPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
  ~HostImage() {
    if (module_) FreeLibrary(module_);
  }
  HMODULE get() const { return module_; }

  // Copies the bytes out, since the locked memory belongs to the mapped module and goes away with
  // it. A resource that is not found comes back as an empty string, which callers notice by size.
  std::string Resource(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = FindResourceW(module_, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(module_, found));
  }

 private:
  HMODULE module_;
};

#pragma pack(push, 2)
struct GroupHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
// The two-byte packing matters here: the fields add up to 14 bytes, and default alignment would
// round the structure up to 16. Indexing the entries as an array would then drift by two bytes
// from the second one on.
struct GroupEntry {
  BYTE width;
  BYTE height;
  BYTE colorCount;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytesInRes;
  WORD id;
};
#pragma pack(pop)

// The hexadecimal part of the path is language 0x0409 followed by code page 0x04e4, which is 1252,
// the same pair the translation check expects. The API returns a pointer into the block, so the
// text is copied on return.
std::wstring VersionString(const std::vector<char>& block, const wchar_t* name) {
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
  if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
    return L"(missing)";
  return value;
}

// Keeps the low byte of each unit, so the result is exact for ASCII only, which is what the
// expected names and values are.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

}  // namespace

TEST_CASE(host_is_a_64_bit_gui_program) {
  // One 4096-byte read has to cover both headers. The buffer starts as zeros, so when nothing can
  // be read e_lfanew is 0, Machine reads as 0 and the first check fails.
  const std::string image = [] {
    HANDLE file = CreateFileW(HostPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string bytes(4096, '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), 4096, &read, nullptr);
    CloseHandle(file);
    return bytes;
  }();
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(image.data() + dos->e_lfanew);
  CHECK_EQ(nt->FileHeader.Machine, WORD{IMAGE_FILE_MACHINE_AMD64});
  CHECK_EQ(nt->OptionalHeader.Magic, WORD{IMAGE_NT_OPTIONAL_HDR64_MAGIC});
  CHECK_EQ(nt->OptionalHeader.Subsystem, WORD{IMAGE_SUBSYSTEM_WINDOWS_GUI});
}

TEST_CASE(icon_group_101_has_the_ten_images) {
  HostImage host;
  CHECK(host.get() != nullptr);
  const std::string group = host.Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(101));
  CHECK(group.size() >= sizeof(GroupHeader));
  // The header fields are read next, so a missing or short group has to end the test here.
  if (group.size() < sizeof(GroupHeader)) return;
  const auto* header = reinterpret_cast<const GroupHeader*>(group.data());
  CHECK_EQ(header->type, WORD{1});
  CHECK_EQ(header->count, WORD{10});
  // With ten entries this is 6 + 10 * 14 = 146 bytes. The same comparison then guards the loop,
  // which trusts the count when it indexes the entries.
  CHECK_EQ(group.size(), sizeof(GroupHeader) + header->count * sizeof(GroupEntry));
  if (group.size() != sizeof(GroupHeader) + header->count * sizeof(GroupEntry)) return;

  std::set<std::pair<int, int>> seen;  // size, bits per pixel
  const auto* entries = reinterpret_cast<const GroupEntry*>(group.data() + sizeof(GroupHeader));
  for (int i = 0; i < header->count; ++i) {
    const GroupEntry& entry = entries[i];
    // A byte holds at most 255, so the icon format writes a width of 256 as 0.
    const int size = entry.width == 0 ? 256 : entry.width;
    seen.insert({size, entry.bitCount});
    // The group holds descriptions only; the pixels are a separate RT_ICON resource found by the
    // entry's id.
    const std::string image = host.Resource(RT_ICON, MAKEINTRESOURCEW(entry.id));
    const std::string what = std::to_string(size) + " px at " + std::to_string(entry.bitCount) + " bpp: ";
    if (image.size() != entry.bytesInRes) harness::Fail(__FILE__, __LINE__, what + "size differs from the entry");
    if (size == 256) {
      if (image.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) harness::Fail(__FILE__, __LINE__, what + "not PNG");
    } else {
      const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(image.data());
      // The size test comes first so that the header is not read from a shorter image. The height
      // is doubled because an icon bitmap stacks the colour rows and the mask rows: a 48 pixel
      // image states 96.
      if (image.size() < sizeof(BITMAPINFOHEADER) || info->biWidth != size || info->biHeight != 2 * size ||
          info->biBitCount != entry.bitCount)
        harness::Fail(__FILE__, __LINE__, what + "bitmap header does not match");
    }
    // The system can make an icon of every image.
    HICON icon =
        CreateIconFromResourceEx(reinterpret_cast<BYTE*>(const_cast<char*>(image.data())),
                                 static_cast<DWORD>(image.size()), TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR);
    if (!icon)
      harness::Fail(__FILE__, __LINE__, what + "not readable as an icon");
    else
      DestroyIcon(icon);
  }
  const std::set<std::pair<int, int>> expected{{256, 32}, {48, 4},  {48, 8}, {48, 32}, {32, 4},
                                               {32, 8},   {32, 32}, {16, 4}, {16, 8},  {16, 32}};
  // Comparing sets ignores the order of the entries. A repeated pair would collapse in the set, so
  // ten entries with one duplicate give nine pairs and fail.
  CHECK(seen == expected);
}

TEST_CASE(version_block_names_the_product_and_its_maker) {
  const std::wstring path = HostPath();
  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &unused);
  CHECK(size > 0);
  std::vector<char> block(size);
  CHECK(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  CHECK(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed);
  if (fixed) {
    CHECK_EQ(fixed->dwFileVersionMS, DWORD{0x00000001});
    CHECK_EQ(fixed->dwFileVersionLS, DWORD{0x00010002});
    CHECK_EQ(fixed->dwProductVersionMS, DWORD{0x00000001});
    CHECK_EQ(fixed->dwProductVersionLS, DWORD{0x00010002});
  }

  WORD* translation = nullptr;
  CHECK(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  // The length is in bytes: one pair of words, language and then code page. A second translation
  // would make it 8.
  CHECK_EQ(length, UINT{4});
  if (translation && length == 4) {
    CHECK_EQ(translation[0], WORD{0x0409});
    CHECK_EQ(translation[1], WORD{1252});
  }

  const std::pair<const wchar_t*, const char*> strings[] = {
      {L"CompanyName", "Quillon"},          {L"FileDescription", "Tenvalo"}, {L"ProductName", "Tenvalo"},
      {L"FileVersion", "0.1.1+2"},          {L"ProductVersion", "0.1.1+2"},  {L"InternalName", "Tenvalo"},
      {L"OriginalFilename", "Tenvalo.exe"},
  };
  for (const auto& [name, expected] : strings) {
    // An absent string arrives as "(missing)", so it fails the comparison and the report shows
    // why.
    const std::string value = Narrow(VersionString(block, name));
    if (value != expected) harness::Fail(__FILE__, __LINE__, Narrow(name) + " is " + harness::Show(value));
  }
}

TEST_CASE(manifest_asks_for_per_monitor_dpi_long_paths_and_no_elevation) {
  HostImage host;
  // Type 24 is RT_MANIFEST, and id 1 is where the system looks for the manifest of an executable.
  const std::string manifest = host.Resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
  CHECK(!manifest.empty());
  // The fragments are matched as plain text, not as XML. Changing the order of attributes or the
  // spacing inside one of these tags fails the test even when the meaning stays the same.
  const char* parts[] = {
      "<assemblyIdentity version=\"1.0.0.0\" processorArchitecture=\"*\" name=\"Quillon.Tenvalo\" type=\"win32\"/>",
      "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
      ">PerMonitorV2</dpiAwareness>",
      ">true</longPathAware>",
      "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
      "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",
      "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",
      "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",
  };
  for (const char* part : parts) {
    if (manifest.find(part) == std::string::npos) harness::Fail(__FILE__, __LINE__, std::string("missing ") + part);
  }
}

HARNESS_MAIN()
