// ".lang" files: parsing, file edge cases, the language list and the fallback to the key.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>

#include "tests/support/sandbox.h"
#include "ui/device/language.h"

namespace {

using texts_t = std::map<std::wstring, std::wstring>;

// Tests language_t on text in memory through read(), and on files through its constructor, which
// takes a folder and a file name. utf16 turns a wide literal into the bytes of such a file, with
// the mark FF FE in front unless told otherwise; the fixture writes them below "languages" in a
// sandbox folder and loads them again by name. A lookup without a result has to hand back the
// caller's own pointer, so those checks compare addresses and not strings.
std::string utf16(const std::wstring& s, bool bom = true) {
  std::string bytes = bom ? std::string("\xFF\xFE") : std::string();
  for (wchar_t c : s) {
    // Low byte first: L'a' becomes 61 00.
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// A key runs to the first "=" without a backslash, and the search does not stop at ";", which is
// why "abc;" becomes a key as a whole. Reading goes on while characters are left, so a final line
// break still makes an entry with empty key and text, but an empty input makes none.
TEST(language_file, entries_parse_as_the_table_gives) {
  struct {
    const char* what;
    const wchar_t* text;
    texts_t expected;
  } cases[] = {
      {"plain entries", L"a=b;c=d;", {{L"a", L"b"}, {L"c", L"d"}}},
      {"leading blanks are skipped, trailing ones stay", L"\r\n\t a = b ;", {{L"a ", L"b "}}},
      {"texts span lines", L"k=line 1\r\nline 2;", {{L"k", L"line 1\r\nline 2"}}},
      {"escaped ; stays in the text with its backslash", L"k=x\\;y;z=1;", {{L"k", L"x\\;y"}, {L"z", L"1"}}},
      {"escaped = stays in the key", L"a\\=b=c;", {{L"a\\=b", L"c"}}},
      {"the later of two entries wins", L"k=1;k=2;", {{L"k", L"2"}}},
      {"a line break after the last entry adds an empty entry", L"a=b;\r\n", {{L"a", L"b"}, {L"", L""}}},
      {"a last entry without ; runs to the end", L"a=b;c=d", {{L"a", L"b"}, {L"c", L"d"}}},
      {"a key without = takes the rest", L"abc;", {{L"abc;", L""}}},
      {"empty key and empty text are stored", L"=x;y=;", {{L"", L"x"}, {L"y", L""}}},
      {"control characters and 127, 128 are blanks", L"\x7F\x80\x01k=v;", {{L"k", L"v"}}},
      {"Japanese keys", L"表示=Show;再生=Play;", {{L"表示", L"Show"}, {L"再生", L"Play"}}},
      {"nothing", L"", {}},
  };
  for (auto& c : cases) {
    // A new table for each case, so that no entry of an earlier one can show up in the comparison
    // of the whole map.
    g_t::language_t table;
    table.read(c.text);
    EXPECT_EQ(table.texts(), c.expected) << c.what;
  }
}

class language_file_test : public ::testing::Test {
 protected:
  // The folder has to exist before write() puts a file into it.
  language_file_test() : box_("lang") { ::CreateDirectoryW((box_.dir() + L"languages").c_str(), nullptr); }
  void write(const wchar_t* name, const std::string& bytes) {
    g_t::test::write_file_bytes(box_.dir() + L"languages\\" + name, bytes);
  }
  g_t::language_t load(const wchar_t* name) { return g_t::language_t(box_.dir(), name); }
  g_t::test::sandbox_t box_;
};

TEST_F(language_file_test, a_file_loads_and_get_text_falls_back_to_the_key_itself) {
  // The line break after the first ";" counts as leading blanks of the next entry and does not get
  // into its key.
  write(L"eng.lang", utf16(L"再生=Play;\r\nビューア =Viewer;\r\n"));
  g_t::language_t table = load(L"eng.lang");
  EXPECT_STREQ(table.get_text(L"再生"), L"Play");
  const wchar_t* key = L"ビューア";
  EXPECT_EQ(table.get_text(key), key);  // the blank before "=" belongs to the stored key
  EXPECT_STREQ(table.get_text(L"ビューア "), L"Viewer");
  const wchar_t* missing = L"停止";
  EXPECT_EQ(table.get_text(missing), missing);
}

TEST_F(language_file_test, missing_empty_and_short_files_give_an_empty_table) {
  write(L"empty.lang", "");
  write(L"one_byte.lang", "\xFF");
  write(L"bom_only.lang", "\xFF\xFE");
  for (const wchar_t* name : {L"missing.lang", L"empty.lang", L"one_byte.lang", L"bom_only.lang"}) {
    g_t::language_t table = load(name);
    // A table counts as initialised even if its file does not exist.
    EXPECT_TRUE(table.is_init);
    EXPECT_TRUE(table.texts().empty());
    const wchar_t* key = L"再生";
    EXPECT_EQ(table.get_text(key), key);
  }
}

TEST_F(language_file_test, a_file_without_byte_order_mark_keeps_its_first_character) {
  // Without a mark the first two bytes are already the letter "a"; skipping them blindly would
  // leave the key "b".
  write(L"nobom.lang", utf16(L"ab=c;", false));
  EXPECT_EQ(load(L"nobom.lang").texts(), (texts_t{{L"ab", L"c"}}));
  // An odd byte at the end is not part of any character.
  write(L"odd.lang", utf16(L"k=v;") + "x");
  EXPECT_EQ(load(L"odd.lang").texts(), (texts_t{{L"k", L"v"}}));
}

// The extension alone does not decide: the folder "sub.lang" must stay out of the list, while
// jpn.lang belongs in it although it holds nothing but the mark.
TEST_F(language_file_test, the_language_list_names_every_lang_file_of_the_folder) {
  write(L"jpn.lang", utf16(L""));
  write(L"eng.lang", utf16(L"a=b;"));
  write(L"notes.txt", "x");
  ::CreateDirectoryW((box_.dir() + L"languages\\sub.lang").c_str(), nullptr);
  std::vector<std::wstring> list = load(L"jpn.lang").languages();
  // Sorted because the test does not rely on the order in which languages() returns the names.
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<std::wstring>{L"eng.lang", L"jpn.lang"}));
}

TEST(language_table, the_process_table_reads_the_program_folder_and_answers_with_keys) {
  // No "languages" folder beside the tests: every text is its Japanese key.
  const wchar_t* key = L"失敗しました";
  EXPECT_EQ(g_t::language_t::inst()->get_text(key), key);
  EXPECT_TRUE(g_t::language_t::inst()->is_init);
}

}  // namespace
