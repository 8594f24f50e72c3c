// The resources of the built Windows program, read from its file as Windows reads them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "program_under_test.hpp"

namespace {

// The program loaded as a resource file: nothing of it runs.
class ProgramResources : public ::testing::Test {
 protected:
  // Maps the program only as data and as an image resource, so none of its code runs. An ASSERT
  // failing here ends each test of the fixture before its body runs.
  void SetUp() override {
    module_ = ::LoadLibraryExW(program_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << "cannot open " << narrow(program_path());
  }
  // Frees the module only when SetUp managed to load it.
  void TearDown() override {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }

  // Copies one resource in English (United States) out of the mapped file. An empty vector means
  // no resource of that type, name and language exists, and the tests read empty as absent.
  std::vector<unsigned char> resource(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = ::FindResourceExW(module_, type, name, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (found == nullptr) return {};
    HGLOBAL loaded = ::LoadResource(module_, found);
    const auto* bytes = static_cast<const unsigned char*>(::LockResource(loaded));
    return {bytes, bytes + ::SizeofResource(module_, found)};
  }

  HMODULE module_ = nullptr;
};

// memcpy reads a little-endian field at any byte offset, with no alignment requirement on `at`.
template <class T>
T read_at(const std::vector<unsigned char>& bytes, std::size_t at) {
  T value{};
  std::memcpy(&value, bytes.data() + at, sizeof(T));
  return value;
}

// PNG stores its numbers most significant byte first: bytes 00 00 01 00 give 256.
std::uint32_t big_endian(const std::vector<unsigned char>& bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8) |
         std::uint32_t{bytes[at + 3]};
}

// Type 14 is the icon group and 32512 its name; the group is a 6-byte header followed by one
// 14-byte entry per image, so six images make 90 bytes.
TEST_F(ProgramResources, IconGroupListsTheSixPngImagesInOrder) {
  const auto group = resource(MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(32512));
  ASSERT_EQ(group.size(), 6u + 6u * 14u);
  EXPECT_EQ(read_at<WORD>(group, 0), 0);  // reserved
  EXPECT_EQ(read_at<WORD>(group, 2), 1);  // icons, not cursors
  ASSERT_EQ(read_at<WORD>(group, 4), 6);
  const int sides[] = {16, 32, 48, 64, 128, 256};
  for (int index = 0; index < 6; ++index) {
    SCOPED_TRACE("entry " + std::to_string(index + 1));
    const std::size_t entry = 6 + static_cast<std::size_t>(index) * 14;
    const int recorded = sides[index] == 256 ? 0 : sides[index];  // 256 is written as 0
    EXPECT_EQ(group[entry], recorded);
    EXPECT_EQ(group[entry + 1], recorded);
    EXPECT_EQ(group[entry + 2], 0);  // no palette
    EXPECT_EQ(read_at<WORD>(group, entry + 4), 1);   // planes
    EXPECT_EQ(read_at<WORD>(group, entry + 6), 32);  // bits per pixel
    const WORD number = read_at<WORD>(group, entry + 12);
    // The images are numbered 1 to 6 in the order of their sides.
    EXPECT_EQ(number, index + 1);

    const auto image = resource(MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(number));
    ASSERT_FALSE(image.empty());
    // The byte count the entry records must equal the size of the image resource it names.
    EXPECT_EQ(read_at<DWORD>(group, entry + 8), image.size());
    // A PNG whose header says: this side, 8 bits per channel, RGBA (colour type 6).
    ASSERT_GT(image.size(), 33u);
    EXPECT_EQ(std::memcmp(image.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    EXPECT_EQ(std::memcmp(image.data() + 12, "IHDR", 4), 0);
    EXPECT_EQ(big_endian(image, 16), static_cast<std::uint32_t>(sides[index]));
    EXPECT_EQ(big_endian(image, 20), static_cast<std::uint32_t>(sides[index]));
    EXPECT_EQ(image[24], 8);
    EXPECT_EQ(image[25], 6);
  }
}

// Resolving the directory shows which of the six images Windows picks, and the loaded bitmap's
// size shows it was used as is, not scaled from another size.
TEST_F(ProgramResources, ThirtyTwoPixelIconIsImageTwoUnscaled) {
  auto group = resource(MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(32512));
  ASSERT_FALSE(group.empty());
  // The choice LoadImage makes for a 32 × 32 request.
  EXPECT_EQ(::LookupIconIdFromDirectoryEx(group.data(), TRUE, 32, 32, LR_DEFAULTCOLOR), 2);
  auto* icon = static_cast<HICON>(::LoadImageW(module_, MAKEINTRESOURCEW(32512), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(::GetIconInfo(icon, &info));
  BITMAP bitmap{};
  ASSERT_TRUE(::GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap));
  EXPECT_EQ(bitmap.bmWidth, 32);
  EXPECT_EQ(bitmap.bmHeight, 32);
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
  ::DestroyIcon(icon);
}

// Type 24 is the manifest resource; its bytes are searched as plain text.
TEST_F(ProgramResources, ManifestAsksForTheCommonControlsAndNothingElse) {
  const auto bytes = resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
  ASSERT_FALSE(bytes.empty());
  const std::string manifest(bytes.begin(), bytes.end());
  for (const char* expected : {"type=\"win32\"", "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                               "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""}) {
    EXPECT_NE(manifest.find(expected), std::string::npos) << expected;
  }
  std::size_t dependencies = 0;
  // Each match moves `at` one past its start, so the next search cannot find the same dependency
  // again.
  for (std::size_t at = 0; (at = manifest.find("<dependency>", at)) != std::string::npos; ++at) ++dependencies;
  EXPECT_EQ(dependencies, 1u);
  for (const char* absent : {"requestedExecutionLevel", "dpiAware", "trustInfo", "compatibility"}) {
    EXPECT_EQ(manifest.find(absent), std::string::npos) << absent;
  }
}

// The three callbacks nest: each type lists its names, each name lists its languages, and every
// (type, name, language) triple adds one entry to the shared vector.
BOOL CALLBACK collect_language(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) {
  reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
  return TRUE;
}
BOOL CALLBACK collect_names(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR found) {
  ::EnumResourceLanguagesW(module, type, name, collect_language, found);
  return TRUE;
}
BOOL CALLBACK collect_types(HMODULE module, LPWSTR type, LONG_PTR found) {
  ::EnumResourceNamesW(module, type, collect_names, found);
  return TRUE;
}

// 1033 is the value of MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), the language that resource()
// asks for.
TEST_F(ProgramResources, EveryResourceIsInLanguage1033) {
  std::vector<WORD> languages;
  ::EnumResourceTypesW(module_, collect_types, reinterpret_cast<LONG_PTR>(&languages));
  // Six images, the group, the manifest and the version record.
  EXPECT_EQ(languages.size(), 9u);
  for (WORD language : languages) EXPECT_EQ(language, 1033);
}

// Reads the version record through the version API rather than the mapped module, so it runs
// without the fixture.
TEST(ProgramVersion, FixedPartAndStringTable) {
  const std::wstring path = program_path();
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<unsigned char> record(size);
  ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, record.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root query "\\" yields the fixed-size part of the record.
  ASSERT_TRUE(::VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);  // 1.0
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);           // .0.0
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, 0x40004u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileSubtype, 0u);

  WORD* translation = nullptr;
  ASSERT_TRUE(::VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  // Four bytes hold exactly one translation, a language WORD followed by a code page WORD.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0000);
  EXPECT_EQ(translation[1], 1200);

  const struct {
    const wchar_t* key;
    const wchar_t* value;
  } strings[] = {
      {L"CompanyName", L"Korvanta Rivo Solutions"}, {L"FileDescription", L"Korvanta Rivo"}, {L"FileVersion", L"1.0.0"},
      {L"ProductName", L"Korvanta Rivo"},           {L"ProductVersion", L"1.0.0"},
  };
  for (const auto& [key, value] : strings) {
    wchar_t* text = nullptr;
    // The string table key is that translation written as hex digits: language 0000 and code page
    // 04b0, which is 1200.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\000004b0\\") + key;
    ASSERT_TRUE(::VerQueryValueW(record.data(), query.c_str(), reinterpret_cast<void**>(&text), &length)) << narrow(key);
    EXPECT_EQ(std::wstring(text), value) << narrow(key);
  }
}

}  // namespace
