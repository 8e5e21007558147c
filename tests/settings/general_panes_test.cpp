// The font, DPI and translucency pages: which faces the list offers and selects, the DPI field's range,
// what each change tells the main windows, and the overlay started at most once.
#include <gtest/gtest.h>
#include <windows.h>

#include <tlhelp32.h>

#include <set>
#include <string>
#include <vector>

#include "settings/general/config_pain_dpi.h"
#include "settings/general/config_pain_font.h"
#include "settings/general/config_pain_transparent.h"
#include "tests/settings/settings_test_support.h"

namespace {

using g_t::config_pain_dpi_t;
using g_t::config_pain_font_t;
using g_t::config_pain_transparent_t;
using g_t::config_window_t;

class general_panes_test : public g_t::test::settings_window_test_t {
 protected:
  void SetUp() override {
    settings_window_test_t::SetUp();
    saved_font = settings()->font;
    saved_dpi = settings()->dpi;
    saved_abs = settings()->is_dpi_abs;
    saved_transparent = settings()->is_transparent;
  }
  // The base fixture is torn down first, so nothing it does can overwrite the restored values, and
  // write() comes last so that it stores the old values and not the test's.
  void TearDown() override {
    settings_window_test_t::TearDown();
    settings()->font = saved_font;
    settings()->dpi = saved_dpi;
    settings()->is_dpi_abs = saved_abs;
    settings()->is_transparent = saved_transparent;
    settings()->write();
  }
  std::wstring saved_font;
  int saved_dpi = 96, saved_abs = 0, saved_transparent = 1;
};

// EnumFontFamiliesExW passes an ENUMLOGFONTEXW behind the LOGFONTW pointer, which is why the cast
// can reach elfFullName. Returning 0 would end the enumeration at the first face.
int CALLBACK collect(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM out) {
  reinterpret_cast<std::vector<std::wstring>*>(out)->push_back(reinterpret_cast<const ENUMLOGFONTEXW*>(font)->elfFullName);
  return 1;
}

std::wstring lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(towlower(c));
  return s;
}

LRESULT selection(const config_pain_font_t* pane) { return ::SendMessageW(pane->font_comb, CB_GETCURSEL, 0, 0); }

TEST_F(general_panes_test, the_font_list_starts_with_default_font_and_holds_each_face_once_and_no_vertical_one) {
  // The system repeats faces per character set and gives the CJK font a vertical twin: the list must
  // filter both.
  std::vector<std::wstring> raw;
  HDC dc = ::GetDC(nullptr);
  // An empty face name with DEFAULT_CHARSET lists the faces of all character sets, so a face that
  // covers three sets arrives three times.
  LOGFONTW all = {};
  all.lfCharSet = DEFAULT_CHARSET;
  ::EnumFontFamiliesExW(dc, &all, collect, reinterpret_cast<LPARAM>(&raw), 0);
  ::ReleaseDC(nullptr, dc);
  std::set<std::wstring> distinct;
  bool vertical = false;
  for (const std::wstring& face : raw) {
    distinct.insert(lower(face));
    vertical = vertical || face[0] == L'@';
  }
  // Both conditions are about the machine's fonts, not the pane: on a system without repeated or
  // vertical faces the checks below would pass without testing the filter, so the test stops here.
  ASSERT_LT(distinct.size(), raw.size()) << "no face repeated";
  ASSERT_TRUE(vertical) << "no vertical face";

  settings()->font = L"default font";
  config_window_t* window = open();
  auto* pane = pane_of<config_pain_font_t>(window, 0);
  ASSERT_GT(pane->faces.size(), 1u);
  EXPECT_EQ(pane->faces[0], L"default font");
  std::set<std::wstring> seen;
  for (const std::wstring& face : pane->faces) {
    EXPECT_NE(face[0], L'@') << std::string(face.begin(), face.end());
    EXPECT_TRUE(seen.insert(lower(face)).second) << "twice";
  }
  // Equal counts matter because the tests use a combo box index as an index into faces.
  EXPECT_EQ(::SendMessageW(pane->font_comb, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(pane->faces.size()));
  EXPECT_EQ(selection(pane), 0);
}

// The upper-case default name still finds entry 0. The unknown face gives -1, which is CB_ERR, the
// combo box's answer when no entry is selected.
TEST_F(general_panes_test, the_font_setting_selects_its_entry_without_regard_to_case_or_nothing) {
  struct case_t {
    const wchar_t* setting;
    LRESULT selected;
  };
  for (const case_t& c : {case_t{L"DEFAULT FONT", 0}, case_t{L"No Such Face 42", -1}}) {
    settings()->font = c.setting;
    config_window_t* window = open();
    auto* pane = pane_of<config_pain_font_t>(window, 0);
    EXPECT_EQ(selection(pane), c.selected) << std::string(c.setting, c.setting + wcslen(c.setting));
    ::SendMessageW(pane->hwnd(), WM_APP, 0, 0);
    if (c.selected < 0) EXPECT_EQ(settings()->font, c.setting);  // kept when nothing is chosen
    delete window;
  }
}

// CB_SETCURSEL does not notify the parent, so the test sends CBN_SELCHANGE itself. A changed font
// is reported to the main windows through the same counter as a changed DPI.
TEST_F(general_panes_test, choosing_a_face_stores_it_and_relays_out_the_main_windows) {
  settings()->font = L"default font";
  config_window_t* window = open();
  auto* pane = pane_of<config_pain_font_t>(window, 0);
  ::SendMessageW(pane->font_comb, CB_SETCURSEL, 1, 0);
  ::SendMessageW(pane->hwnd(), WM_COMMAND, MAKEWPARAM(1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(pane->font_comb));
  EXPECT_EQ(settings()->font, pane->faces[1]);
  EXPECT_EQ(told.dpi_changes, 1);
}

// Puts the value in the settings before the window opens and lets WM_APP write the field back. 30
// comes back as 48, 1000 as 768, and 96 lies inside the range and is unchanged.
TEST_F(general_panes_test, the_dpi_field_keeps_values_between_48_and_768) {
  struct case_t {
    int stored, committed;
  };
  for (const case_t& c : {case_t{30, 48}, case_t{96, 96}, case_t{1000, 768}}) {
    settings()->dpi = c.stored;
    config_window_t* window = open();
    auto* pane = pane_of<config_pain_dpi_t>(window, 1);
    ::SendMessageW(pane->hwnd(), WM_APP, 0, 0);
    EXPECT_EQ(settings()->dpi, c.committed) << c.stored;
    delete window;
  }
}

// The commands go to the pane and not to the box, so the check mark must be set by the pane's own
// handler. dpi_changes adds up over the test: 1 after the box, 2 after the field, 3 after the box
// again.
TEST_F(general_panes_test, the_absolute_box_and_the_field_store_at_once_and_tell_the_main_windows) {
  settings()->dpi = 96;
  settings()->is_dpi_abs = 0;
  config_window_t* window = open();
  auto* pane = pane_of<config_pain_dpi_t>(window, 1);
  ::SendMessageW(pane->hwnd(), WM_COMMAND, 1, 0);
  EXPECT_EQ(::SendMessageW(pane->abs_check, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(settings()->is_dpi_abs, 1);
  EXPECT_EQ(told.dpi_changes, 1);
  pane->number->set_value(120);
  ::SendMessageW(pane->hwnd(), WM_COMMAND, 2, 0);
  EXPECT_EQ(settings()->dpi, 120);
  EXPECT_EQ(told.dpi_changes, 2);
  ::SendMessageW(pane->hwnd(), WM_COMMAND, 1, 0);
  EXPECT_EQ(settings()->is_dpi_abs, 0);
  EXPECT_EQ(told.dpi_changes, 3);
}

int overlay_processes() {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  // Process32FirstW fails unless dwSize holds the structure's size; the initializer sets that
  // first member and zeroes the rest.
  PROCESSENTRY32W entry = {sizeof entry};
  int count = 0;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
    if (_wcsicmp(entry.szExeFile, L"velkin_player_moving_hatch.exe") == 0) ++count;
  ::CloseHandle(snapshot);
  return count;
}

TEST_F(general_panes_test, translucency_flips_the_setting_and_starts_no_second_overlay) {
  settings()->is_transparent = 0;
  config_window_t* window = open();
  auto* pane = pane_of<config_pain_transparent_t>(window, 2);
  EXPECT_EQ(::SendMessageW(pane->check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // The later count is compared with this one and not with a fixed number, so an overlay that is
  // already running does not upset the test.
  const int before = overlay_processes();
  ::SendMessageW(pane->hwnd(), WM_COMMAND, 1, 0);  // on, with the overlay's window present
  EXPECT_EQ(settings()->is_transparent, 1);
  EXPECT_EQ(overlay_processes(), before);
  ::SendMessageW(pane->hwnd(), WM_COMMAND, 1, 0);
  EXPECT_EQ(settings()->is_transparent, 0);
  EXPECT_EQ(::SendMessageW(pane->check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  ::SendMessageW(pane->check, BM_SETCHECK, BST_CHECKED, 0);
  ::SendMessageW(pane->hwnd(), WM_APP, 0, 0);
  // BM_SETCHECK sends no WM_COMMAND, and the setting was 0 just before, so the 1 comes from WM_APP
  // storing the box's state.
  EXPECT_EQ(settings()->is_transparent, 1);
}

}  // namespace
