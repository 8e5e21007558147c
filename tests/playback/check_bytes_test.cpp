// The check-byte patterns by which the memory source guesses a stream's subtype: one pattern against
// data, the walk over subtype keys (a test key with values as other programs may write them), and the
// offered types Wine's own registry gives; test thread.
#include <gtest/gtest.h>

#include <dshow.h>

#include <string>
#include <vector>

#include "playback/player/filters/check_bytes.h"
#include "playback/player/filters/mem_source_filter.h"
#include "playback/dshow/media_type.h"
#include "tests/playback/playback_test_support.h"

namespace {

using namespace playback_test;

// "RIFF", four size bytes, "WAVE", four more bytes, and the trailer "TAG!".
const std::vector<uint8_t> data = {0x52, 0x49, 0x46, 0x46, 0x10, 0x20, 0x30, 0x40, 0x57, 0x41,
                                   0x56, 0x45, 0x01, 0x02, 0x03, 0x04, 0x54, 0x41, 0x47, 0x21};

TEST(check_bytes, patterns_match_or_fail_as_the_convention_reads_them) {
  struct row_t {
    const char* what;
    const wchar_t* pattern;
    bool matches;
  } rows[] = {
      {"bytes at offset 0", L"0,4,,52494646", true},
      {"other bytes at offset 0", L"0,4,,52494647", false},
      {"a mask keeps the bits it names", L"4,2,F0f0,1020", true},
      {"a mask that leaves a differing bit", L"4,1,0F,01", false},
      {"an empty mask means all bits", L"5,1,,20", true},
      {"an empty mask compares every bit", L"5,1,,21", false},
      {"a negative offset reads a trailer", L"-4,4,,54414721", true},
      {"a negative offset before the start", L"-21,1,,52", false},
      {"a block past the end", L"18,4,,4721", false},
      {"a trailer block past the end", L"-2,4,,4721", false},
      {"a non-hex second digit of the value", L"0,2,,5G49", false},
      {"a non-hex second digit of the mask", L"0,1,F?,52", false},
      {"a value field ending in half a pair", L"0,2,,524", false},
      {"a value that stops short of the count", L"0,2,,52Z9", false},
      {"a mask that stops short of the count", L"0,4,FF,52494646", false},
      {"characters after count bytes are ignored", L"0,2,,5249zz", true},
      {"a longer mask is read for count bytes only", L"0,2,FFFF00,5249", true},
      {"a string ending after the offset", L"0", false},
      {"a string ending after the count", L"0,4", false},
      {"a string ending after the mask", L"0,4,", false},
      {"a second quadruple cut short", L"0,4,,52494646,8", false},
      {"an empty string", L"", true},
      {"spaces only", L"   ", true},
      {"spaces before the fields", L" 0, 4, , 52494646", true},
      {"several quadruples all match", L"0,4,,52494646,8,4,,57415645,-4,2,,5441", true},
      {"several quadruples, the last differs", L"0,4,,52494646,8,4,,57415645,-4,2,,5442", false},
      {"a trailing comma ends the list", L"0,4,,52494646,", true},
      {"a zero count", L"3,0,,", true},
      {"a negative count", L"0,-1,,52", false},
      {"a count beyond the data", L"0,99999999999999999999,,52", false},
      {"an offset beyond the data", L"4294967296,1,,52", false},
  };
  for (const row_t& r : rows)
    EXPECT_EQ(kestrovan::check_bytes_match(r.pattern, data.data(), data.size()), r.matches) << r.what;
  // An empty pattern matches even no data; any byte test fails on it.
  EXPECT_TRUE(kestrovan::check_bytes_match(L"", nullptr, 0));
  EXPECT_FALSE(kestrovan::check_bytes_match(L"0,1,,00", nullptr, 0));
}

// A private key standing in for "Media Type\{MEDIATYPE_Stream}", removed again at the end.
class types_key_t {
 public:
  types_key_t() {
    path_ = L"Software\\velkin_tests\\media_types_" + std::to_wstring(::GetCurrentProcessId());
    ::RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
  }
  ~types_key_t() {
    ::RegCloseKey(key_);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  }
  HKEY get() const { return key_; }
  // Writes a value under the subkey; `bytes` are stored as given (no NUL is added).
  void set(const wchar_t* subkey, const wchar_t* name, DWORD type, const void* bytes, DWORD size) {
    HKEY sub = nullptr;
    ::RegCreateKeyExW(key_, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
    ::RegSetValueExW(sub, name, 0, type, static_cast<const BYTE*>(bytes), size);
    ::RegCloseKey(sub);
  }
  void set_text(const wchar_t* subkey, const wchar_t* name, const std::wstring& text) {
    set(subkey, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }

 private:
  std::wstring path_;
  HKEY key_ = nullptr;
};

const wchar_t* const guid_a = L"{11111111-2222-3333-4444-555555555555}";
const wchar_t* const guid_b = L"{66666666-7777-8888-9999-AAAAAAAAAAAA}";

GUID guid_of(const wchar_t* s) {
  GUID g;
  ::CLSIDFromString(s, &g);
  return g;
}

TEST(check_bytes, detection_skips_source_filter_values_other_types_and_keys_that_are_no_guid) {
  types_key_t key;
  const std::wstring riff = L"0,4,,52494646";
  key.set_text(L"not a guid", L"0", riff);
  key.set_text(guid_a, L"Source Filter", riff);
  key.set_text(guid_a, L"source filter", riff);
  key.set(guid_a, L"0", REG_BINARY, riff.c_str(), static_cast<DWORD>(riff.size() * 2));
  key.set_text(guid_a, L"1", L"0,4,,00000000");
  key.set_text(guid_b, L"0", riff);
  GUID found = GUID_NULL;
  ASSERT_TRUE(kestrovan::detect_subtype(key.get(), data.data(), data.size(), &found));
  EXPECT_EQ(found, guid_of(guid_b));
  EXPECT_FALSE(kestrovan::detect_subtype(key.get(), data.data(), 3, &found));
}

// Patterns come from other programs: a string without its NUL is read by its stored length, one with an
// early NUL up to it, and numbers no data could satisfy fail before anything is sized from them.
TEST(check_bytes, registry_strings_are_read_bounded_and_their_numbers_are_not_trusted) {
  struct row_t {
    const char* what;
    std::wstring stored;  // the value's characters exactly as stored, without an added NUL
    bool matches;
  } rows[] = {
      {"no NUL at the end", L"0,4,,52494646", true},
      {"no NUL, cut inside the value", L"0,4,,524946", false},
      {"a NUL before trailing garbage", std::wstring(L"0,4,,52494646\0,9,9,,99", 22), true},
      {"a negative count", L"0,-2147483648,,52", false},
      {"a count past every buffer", L"0,2147483647,,52", false},
      {"a count far past the 32-bit range", L"0,18446744073709551617,,52", false},
  };
  for (const row_t& r : rows) {
    types_key_t key;
    key.set(guid_a, L"0", REG_SZ, r.stored.data(), static_cast<DWORD>(r.stored.size() * sizeof(wchar_t)));
    GUID found = GUID_NULL;
    EXPECT_EQ(kestrovan::detect_subtype(key.get(), data.data(), data.size(), &found), r.matches) << r.what;
  }
}

std::vector<GUID> offered_subtypes(kestrovan::MemSourceFilter* filter) {
  std::vector<GUID> subtypes;
  g_t::com_ptr_t<IEnumMediaTypes> e;
  filter->output_pin().EnumMediaTypes(e.put());
  AM_MEDIA_TYPE* mt = nullptr;
  while (e && e->Next(1, &mt, nullptr) == S_OK) {
    EXPECT_EQ(mt->majortype, MEDIATYPE_Stream);
    EXPECT_TRUE(mt->bFixedSizeSamples);
    EXPECT_EQ(mt->lSampleSize, 1u);
    subtypes.push_back(mt->subtype);
    g_t::delete_media_type(mt);
  }
  return subtypes;
}

TEST(check_bytes, registered_bytes_give_the_detected_type_then_the_empty_one_and_unknown_bytes_one) {
  com_scope_t com;
  auto wav = kestrovan::MemSourceFilter::create(test_tone_wav(0.1));
  EXPECT_EQ(offered_subtypes(wav.get()), (std::vector<GUID>{MEDIASUBTYPE_WAVE, GUID_NULL}));
  auto unknown = kestrovan::MemSourceFilter::create(std::vector<uint8_t>(4096, 0x5a));
  EXPECT_EQ(offered_subtypes(unknown.get()), (std::vector<GUID>{GUID_NULL}));
}

}  // namespace
