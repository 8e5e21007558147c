// Parts of the plug-in host tested in-process: filter splitting, plug-in order and search, the
// built-in adapters' plug-in information, packed thumbnails, member records and temporary names.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <cstring>

#include "core/base/handles.h"
#include "helpers/plugin_host/bitmap_to_dib.h"
#include "helpers/plugin_host/dot_net_record.h"
#include "helpers/plugin_host/import_patch.h"
#include "helpers/plugin_host/member_temp_file.h"
#include "helpers/plugin_host/plugin_list.h"
#include "helpers/plugin_host/susie_wic.h"
#include "helpers/plugin_host/susie_zip.h"
#include "tests/support/japanese_names.h"

namespace {

using g_t::susie_t;
using exts_t = std::vector<std::wstring>;

TEST(plugin_filter, splits_on_semicolons_and_drops_one_leading_asterisk) {
  struct case_t {
    const char* filter;
    exts_t exts;
  };
  const case_t cases[] = {
      {"*.jpg;*.jpeg", {L".jpg", L".jpeg"}},
      {".abc", {L".abc"}},
      {"**.x;*", {L"*.x"}},
      {"*.a;;*.b;", {L".a", L".b"}},  // empty pieces would end the extension multi-string early
      {"", {}},
  };
  for (const case_t& c : cases) EXPECT_EQ(g_t::split_filter(c.filter), c.exts) << c.filter;
}

TEST(plugin_mode, keeps_plug_ins_by_the_start_of_their_name_ignoring_case) {
  struct case_t {
    int mode;
    const char* name;
    bool kept;
  };
  const case_t cases[] = {
      {0, "anything", true},
      {1, "7-zip", false},
      {1, "7Z EXTRACT LIBRARY 1.2", true},
      {1, "7z extract librar", false},
      {2, "pdf to bmp with mupdf", true},
      {2, "7z extract library", false},
  };
  for (const case_t& c : cases) EXPECT_EQ(g_t::keeps_plugin(c.mode, c.name), c.kept) << c.mode << " " << c.name;
}

// An adapter that answers IsSupported with a fixed value and counts the calls.
struct fake_t : susie_t {
  fake_t(std::wstring name, bool image, int accepts) : name_(std::move(name)), image_(image), accepts_(accepts) {}
  int GetPluginInfo(int, char*, int) override { return 0; }
  int IsSupported(const char*, uintptr_t dw) override {
    ++asked;
    last_dw = dw;
    if (image_) head.assign(reinterpret_cast<const char*>(dw), 2048);  // the buffer lives only for the call
    return accepts_;
  }
  int GetPictureInfo(const char*, intptr_t, unsigned, g_t::susie_picture_info_t*) override { return 1; }
  int GetPicture(const char*, intptr_t, unsigned, HLOCAL*, HLOCAL*, g_t::susie_progress_t, intptr_t) override { return 1; }
  int GetArchiveInfo(const char*, intptr_t, unsigned, HLOCAL*) override { return 1; }
  int GetFileInfo(const char*, intptr_t, const char*, unsigned, g_t::susie_file_info_t*) override { return 1; }
  int GetFile(const char*, intptr_t, char*, unsigned, g_t::susie_progress_t, intptr_t) override { return 1; }
  int ConfigurationDlg(HWND, int) override { return -1; }
  std::wstring name() override { return name_; }
  bool is_image() override { return image_; }
  std::wstring name_;
  bool image_;
  int accepts_;
  int asked = 0;
  uintptr_t last_dw = 0;
  std::string head;
};

g_t::plugin_list_t list_of(std::initializer_list<const wchar_t*> names) {
  g_t::plugin_list_t list;
  for (const wchar_t* n : names) list.adapters.push_back(std::make_unique<fake_t>(n, true, 1));
  return list;
}

std::wstring order(const g_t::plugin_list_t& list) {
  std::wstring out;
  for (auto& a : list.adapters) out += a->name() + L" ";
  return out;
}

TEST(plugin_order, set_priority_moves_named_adapters_to_the_front_once_each) {
  struct case_t {
    std::vector<std::wstring> names;
    const wchar_t* order;
  };
  const case_t cases[] = {
      {{}, L"a b c d "},
      {{L"nothing", L"other"}, L"a b c d "},
      {{L"C", L"a"}, L"c a b d "},
      {{L"d", L"d", L"b"}, L"d b a c "},
      {{L"b", L"x", L"c", L"a", L"d"}, L"b c a d "},
  };
  for (const case_t& c : cases) {
    g_t::plugin_list_t list = list_of({L"a", L"b", L"c", L"d"});
    list.picture_exts = {L".keep"};
    g_t::set_priority(list, c.names);
    EXPECT_EQ(order(list), c.order);
    EXPECT_EQ(list.picture_exts, exts_t{L".keep"});
  }
}

TEST(plugin_search, starts_after_the_adapter_found_last_and_skips_the_other_kind) {
  g_t::plugin_list_t list;
  auto add = [&](const wchar_t* name, bool image, int accepts) {
    list.adapters.push_back(std::make_unique<fake_t>(name, image, accepts));
    return static_cast<fake_t*>(list.adapters.back().get());
  };
  fake_t* p1 = add(L"p1", true, 0);
  fake_t* a1 = add(L"a1", false, 1);
  fake_t* p2 = add(L"p2", true, 1);
  fake_t* p3 = add(L"p3", true, 1);
  fake_t* a2 = add(L"a2", false, 1);
  char data[10] = "123456789";
  EXPECT_EQ(g_t::find_image_plugin(list, "x", data, sizeof data, nullptr), p2);
  EXPECT_EQ(g_t::find_image_plugin(list, "x", data, sizeof data, p2), p3);
  int asked_before = p1->asked + p2->asked + p3->asked;
  EXPECT_EQ(g_t::find_image_plugin(list, "x", data, sizeof data, p3), nullptr);
  EXPECT_EQ(p1->asked + p2->asked + p3->asked, asked_before);  // none after the last picture adapter
  EXPECT_EQ(a1->asked + a2->asked, 0);
  fake_t stranger(L"s", true, 1);
  EXPECT_EQ(g_t::find_image_plugin(list, "x", data, sizeof data, &stranger), p2);
  // Short data is offered as a zero-padded copy; long data as it is.
  EXPECT_NE(reinterpret_cast<const char*>(p2->last_dw), data);
  EXPECT_EQ(p2->head, std::string(data, sizeof data) + std::string(2048 - sizeof data, '\0'));
  std::vector<char> big(3000, 'x');
  g_t::find_image_plugin(list, "x", big.data(), big.size(), nullptr);
  EXPECT_EQ(reinterpret_cast<const char*>(p2->last_dw), big.data());
  EXPECT_EQ(g_t::find_archive_plugin(list, "x", 77, a1), a2);
  EXPECT_EQ(a2->last_dw, 77u);
}

TEST(builtin_adapters, plugin_information_fits_any_buffer_and_is_cut_to_it) {
  ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  g_t::susie_wic_t wic;
  g_t::susie_zip_t zip;
  struct case_t {
    susie_t* adapter;
    int index, length, result;
    const char* text;
  };
  const case_t cases[] = {
      {&wic, 0, 2048, 4, "1.0"}, {&wic, 1, 5, 4, "WIC"},   {&wic, 1, 4, 4, "WIC"},     {&wic, 1, 3, 3, "WI"},
      {&wic, 1, 1, 1, ""},       {&wic, 1, 0, 0, "?"},     {&wic, 2, 2048, 6, "*.jpg"}, {&wic, 21, 3, 3, "hd"},
      {&wic, 22, 2048, 0, "?"},  {&zip, 1, 2, 2, "Z"},     {&zip, 2, 2048, 6, "*.zip"}, {&zip, 3, 2048, 4, "zip"},
      {&zip, 4, 2048, 0, "?"},
  };
  for (const case_t& c : cases) {
    char buffer[2048 + 1];
    std::memset(buffer, '?', sizeof buffer);
    EXPECT_EQ(c.adapter->GetPluginInfo(c.index, buffer, c.length), c.result) << c.index << " " << c.length;
    EXPECT_EQ(buffer[c.length], '?') << "wrote past the buffer: " << c.index << " " << c.length;
    buffer[c.length] = 0;
    if (c.result == 0) {
      EXPECT_EQ(buffer[0], c.length ? '?' : 0) << "stored without an answer: " << c.index << " " << c.length;
    } else {
      EXPECT_STREQ(buffer, c.text) << c.index << " " << c.length;
    }
  }
}

TEST(thumb_size, scales_the_longer_side_down_to_1024_keeping_the_aspect) {
  struct case_t {
    int w, h, to_w, to_h;
  };
  const case_t cases[] = {{2000, 500, 1024, 256}, {500, 2000, 256, 1024}, {1024, 1024, 1024, 1024},
                          {3000, 3000, 1024, 1024}, {100, 50, 100, 50}, {5000, 1, 1024, 1}};
  for (const case_t& c : cases) {
    SIZE s = g_t::thumb_size(c.w, c.h);
    EXPECT_EQ(s.cx, c.to_w) << c.w << "x" << c.h;
    EXPECT_EQ(s.cy, c.to_h) << c.w << "x" << c.h;
  }
}

// A 2000 x 500 picture: its left 1000 columns one colour, its right 1000 another; its top 250 rows
// marked in the alpha byte.
std::vector<uint8_t> halves(bool top_down) {
  std::vector<uint8_t> rows(2000 * 500 * 4);
  for (int y = 0; y < 500; ++y) {
    int top_row = top_down ? y : 499 - y;
    for (int x = 0; x < 2000; ++x) {
      uint8_t* p = &rows[(size_t(y) * 2000 + x) * 4];
      p[0] = x < 1000 ? 0 : 255;  // blue on the right
      p[2] = x < 1000 ? 255 : 0;  // red on the left
      p[3] = top_row < 250 ? 1 : 2;
    }
  }
  return rows;
}

const BITMAPINFOHEADER& header_of(const std::vector<uint8_t>& dib) {
  return *reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
}

const uint8_t* pixel(const std::vector<uint8_t>& dib, int x, int y) {
  return dib.data() + 40 + (size_t(y) * header_of(dib).biWidth + x) * 4;
}

TEST(bitmap_to_dib, a_2000_by_500_bitmap_becomes_a_scaled_1024_by_256_packed_dib) {
  std::vector<uint8_t> rows = halves(false);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2000, 500, 1, 32, BI_RGB};
  void* bits = nullptr;
  g_t::bitmap_handle_t bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  ASSERT_TRUE(bitmap.valid());
  std::memcpy(bits, rows.data(), rows.size());
  std::vector<uint8_t> dib = g_t::bitmap_to_dib(bitmap.get());
  ASSERT_EQ(dib.size(), 40u + 1024 * 256 * 4);
  EXPECT_EQ(header_of(dib).biSize, 40u);
  EXPECT_EQ(header_of(dib).biWidth, 1024);
  EXPECT_EQ(header_of(dib).biHeight, 256);
  EXPECT_EQ(header_of(dib).biBitCount, 32);
  EXPECT_EQ(header_of(dib).biSizeImage, 0u);
  // Scaled, not cut: column 600 shows the right half, which a cut to 1024 columns would not.
  EXPECT_EQ(pixel(dib, 400, 10)[2], 255);
  EXPECT_EQ(pixel(dib, 600, 10)[0], 255);
  EXPECT_EQ(pixel(dib, 600, 10)[2], 0);
}

TEST(bitmap_to_dib, top_down_rows_keep_their_order_and_count_by_the_height_s_size) {
  std::vector<uint8_t> rows = halves(true);
  BITMAPINFOHEADER header = {sizeof(BITMAPINFOHEADER), 2000, -500, 1, 32, BI_RGB};
  std::vector<uint8_t> dib = g_t::pack_dib(header, rows.data());
  ASSERT_EQ(dib.size(), 40u + 1024 * 256 * 4);
  EXPECT_EQ(header_of(dib).biWidth, 1024);
  EXPECT_EQ(header_of(dib).biHeight, -256);
  EXPECT_EQ(pixel(dib, 0, 0)[3], 1);    // first stored row: the top
  EXPECT_EQ(pixel(dib, 0, 255)[3], 2);  // last: the bottom
  EXPECT_EQ(pixel(dib, 1023, 0)[0], 255);
}

TEST(dot_net_record, converts_texts_to_ansi_fields_cut_to_fit_and_copies_the_numbers) {
  g_t::dot_net_file_info_t in = {};
  std::wcscpy(in.method, L"Deflate");
  in.position = 56;
  in.compsize = 10;
  in.filesize = 20;
  in.timestamp = 30;
  in.crc = 0xDEADBEEF;
  std::wstring long_name(199, L'n');
  std::wmemcpy(in.filename, long_name.c_str(), 199);
  for (wchar_t& c : in.path) c = L'p';  // no NUL within the field
  g_t::susie_file_info_t out;
  std::memset(&out, 0x55, sizeof out);
  g_t::to_susie_file_info(in, out);
  EXPECT_STREQ(out.method, "Deflate");
  EXPECT_EQ(out.position, 56u);
  EXPECT_EQ(out.compsize, 10u);
  EXPECT_EQ(out.filesize, 20u);
  EXPECT_EQ(out.timestamp, 30u);
  EXPECT_EQ(out.crc, 0xDEADBEEFu);
  EXPECT_EQ(std::string(out.filename), std::string(199, 'n'));
  EXPECT_EQ(std::string(out.path), std::string(199, 'p'));
  std::wcscpy(in.method, L"Deflate64");  // fills all 8 units: cut to 7 bytes
  std::wcscpy(in.filename, L"\x4e00\x4e01");  // outside the ANSI code page of the prefix
  g_t::to_susie_file_info(in, out);
  EXPECT_STREQ(out.method, "Deflate");
  {
    g_t::test::ansi_code_page_scope_t english(1252);
    g_t::to_susie_file_info(in, out);
    EXPECT_STREQ(out.filename, "");
  }
  g_t::test::ansi_code_page_scope_t japanese(932);
  g_t::to_susie_file_info(in, out);
  EXPECT_STREQ(out.filename, "\x88\xea\x92\x9a");
}

// Japanese member names keep their characters whole: a trail byte that looks like '\' stays, and a
// name cut to its field or to the temporary name's 200 bytes ends between two characters.
TEST(member_temp_file, japanese_names_stay_whole_and_are_cut_between_characters) {
  for (UINT code_page : {932u, static_cast<UINT>(CP_UTF8)}) {
    g_t::test::ansi_code_page_scope_t scope(code_page);
    for (const auto& name : g_t::test::japanese_names) {
      const char* bytes = code_page == CP_UTF8 ? name.utf8 : name.cp932;
      if (!bytes) continue;
      SCOPED_TRACE(testing::Message() << "code page " << code_page << ": " << name.what);
      const std::string file = std::string(bytes) + ".jpg";
      EXPECT_EQ(g_t::safe_member_file_name(file.c_str()), file);

      std::string many;
      std::wstring many_wide;
      while (many.size() < 300) {
        many += bytes;
        many_wide += name.stem;
      }
      const std::string cut = g_t::safe_member_file_name((many + ".jpg").c_str());
      ASSERT_GT(cut.size(), 4u);
      const std::string base = cut.substr(0, cut.size() - 4);
      EXPECT_EQ(cut.substr(base.size()), ".jpg");
      EXPECT_LE(base.size(), 200u);
      EXPECT_GT(base.size(), 200u - 4);
      const std::wstring kept = g_t::ansi_to_wide(base.c_str());
      EXPECT_EQ(kept, many_wide.substr(0, kept.size())) << "a character was cut in two";

      char field[200];
      g_t::copy_ansi_cut(many, field, sizeof field);
      const std::wstring in_field = g_t::ansi_to_wide(field);
      EXPECT_GT(std::strlen(field), 199u - 4);
      EXPECT_EQ(in_field, many_wide.substr(0, in_field.size())) << "a character was cut in two";
    }
  }
}

TEST(member_temp_file, member_names_become_plain_file_names_in_the_temporary_folder) {
  struct case_t {
    const char* member;
    const char* file;
  };
  const case_t cases[] = {
      {"a.jpg", "a.jpg"},
      {"a", "a"},
      {"con.txt", "_con.txt"},
      {"LPT1", "_LPT1"},
      {"com1.tar.gz", "_com1.tar.gz"},
      {"com10.txt", "com10.txt"},
      {"a:stream.txt", "a_stream.txt"},
      {"..", "_"},
      {"a.jpg. . ", "a.jpg"},
      {"x<y>|z?.png", "x_y__z_.png"},
      {"", "_"},
      {".hidden", "_.hidden"},
  };
  for (const case_t& c : cases) EXPECT_EQ(g_t::safe_member_file_name(c.member), c.file) << c.member;
  std::string huge = g_t::safe_member_file_name((std::string(5000, 'b') + "." + std::string(100, 'e')).c_str());
  EXPECT_EQ(huge, std::string(200, 'b') + "." + std::string(32, 'e'));
}

TEST(member_temp_file, numbers_files_of_the_same_name_and_writes_the_bytes) {
  std::string name = "vt19_parts_" + std::to_string(::GetCurrentProcessId()) + ".bin";
  std::string first, second;
  ASSERT_TRUE(g_t::write_member_file(name.c_str(), "one", 3, first));
  ASSERT_TRUE(g_t::write_member_file(name.c_str(), "two!", 4, second));
  std::string base = name.substr(0, name.size() - 4);
  EXPECT_NE(first.find("\\velkin_player\\" + base + "[0].bin"), std::string::npos) << first;
  EXPECT_NE(second.find("\\velkin_player\\" + base + "[1].bin"), std::string::npos) << second;
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(::GetFileAttributesExA(second.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.nFileSizeLow, 4u);
  ::DeleteFileA(first.c_str());
  ::DeleteFileA(second.c_str());
}

TEST(import_patch, opens_through_the_hooks_share_the_file_fully) {
  std::string name = "vt19_share_" + std::to_string(::GetCurrentProcessId()) + ".txt";
  std::string path;
  {
    g_t::file_handle_t created(g_t::create_temp_file(name.c_str(), path));
    ASSERT_TRUE(created.valid());
  }
  g_t::file_handle_t held(g_t::create_file_a_hook(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held.valid());
  g_t::file_handle_t other(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(other.valid());
  struct case_t {
    UINT style, shared;
  };
  const case_t cases[] = {{OF_READ | OF_SHARE_EXCLUSIVE, OF_READ | OF_SHARE_DENY_NONE},
                          {OF_READWRITE | OF_SHARE_DENY_READ, OF_READWRITE | OF_SHARE_DENY_NONE},
                          {OF_READ | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_NONE},
                          {OF_EXIST, OF_EXIST | OF_SHARE_DENY_NONE}};
  for (const case_t& c : cases) EXPECT_EQ(g_t::fully_shared_open_style(c.style), c.shared) << std::hex << c.style;
  held.reset();
  other.reset();
  ::DeleteFileA(path.c_str());
}

}  // namespace
