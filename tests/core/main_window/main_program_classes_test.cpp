// The real main program's window classes as it registered them: every class its windows use once it
// shows a main window and its settings window, with the styles, cursor and background brush each class
// must have. A class without double clicks never receives one: Windows sends it two clicks instead.
// The classes are read inside the running program by the class probe. Test thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>

#include "core/base/app_name.h"
#include "tests/support/class_probe.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::test::process_t;
using g_t::test::sandbox_t;
using g_t::test::wait_until;
using g_t::test::window_class_info_t;

constexpr UINT redraw = CS_HREDRAW | CS_VREDRAW;
constexpr UINT redraw_dbl = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
constexpr int settings_command = 10;

struct expected_class_t {
  const wchar_t* name;  // "*" stands for the application name
  UINT style;
  const char* cursor;
  const char* brush;
  bool always;  // its windows exist once a main window and the settings window show
};

// Every class of the main program. Where nothing else is said, a window follows the toolkit's pattern:
// redraw on horizontal and vertical size change, the arrow, the null brush (the system never erases it).
const expected_class_t expected[] = {
    // Start-up and the application's hidden windows.
    {L"set_focus_t", redraw, "arrow", "null", true},
    {L"*_app_window_t", redraw, "arrow", "null", true},
    {L"velkin_player_explorer_window_t", redraw, "arrow", "null", false},
    {L"progress_t", redraw, "wait", "null", false},
    {L"trace_abort", redraw, "arrow", "btnface", false},
    {L"filesys_t", redraw, "arrow", "null", true},
    {L"change_notify_t_front", redraw, "arrow", "null", true},
    {L"everything_t", redraw_dbl, "arrow", "null", false},
    // The main window and its small windows.
    {L"main_window_t", redraw, "arrow", "null", true},
    {L"main_window_t_inner", redraw, "wait", "null", true},
    {L"main_window_popup_t", redraw, "arrow", "null", true},
    {L"info_window_t", redraw, "arrow", "black", true},
    {L"progress_window_t", redraw, "wait", "black", true},
    {L"message_window_t", redraw, "arrow", "null", true},
    {L"guard_window_t", redraw, "wait", "black", true},
    // Toolkit widgets.
    {L"scrollbar_t", redraw, "arrow", "null", true},
    {L"toolbar_t", redraw, "arrow", "null", true},
    {L"tooltips_t", redraw, "arrow", "black", true},
    {L"shadow_window_t", redraw, "arrow", "null", false},
    {L"popupmenu_t", redraw, "arrow", "null", false},
    {L"menubar_t", redraw, "arrow", "null", true},
    {L"statusbar_t", redraw, "arrow", "null", true},
    {L"trackbar_t", redraw, "arrow", "null", true},
    {L"pin_button_t", redraw, "arrow", "null", true},
    {L"v_splitter1_t", redraw, "size_we", "null", true},
    {L"v_splitter2_t", redraw, "size_we", "null", true},
    {L"dragging_input_t", redraw_dbl, "size_ns", "null", false},
    {L"dragging_input_float_t", redraw_dbl, "none", "null", false},
    // File list.
    {L"filelist_window_t", redraw, "arrow", "null", true},
    {L"filelist_view_t", redraw_dbl, "arrow", "null", true},
    {L"filelist_tool_window_t", redraw, "arrow", "null", true},
    {L"filelist_column_window_t", redraw, "arrow", "null", true},
    // Playlist.
    {L"playlist_window_t", redraw, "arrow", "null", true},
    {L"playlist_view_t", redraw_dbl, "arrow", "null", true},
    {L"playlist_tool_window_t", redraw, "arrow", "null", true},
    {L"playlist_prop_window_t", redraw, "arrow", "btnface", false},
    // Player.
    {L"player_window_t", redraw, "arrow", "null", true},
    {L"player_view_t", redraw_dbl, "arrow", "null", true},
    {L"player_tool_window_t", redraw, "arrow", "null", true},
    {L"player_view_t_ds_graph_viewer_t", redraw, "arrow", "btnface", false},
    // Folder trees and the address bar.
    {L"tree_window_t", redraw, "arrow", "null", true},
    {L"tree_view_t", redraw_dbl, "arrow", "null", true},
    {L"tree_view_t_drag_window_t", redraw, "arrow", "null", true},
    {L"address_window_t", redraw, "arrow", "null", true},
    {L"address_popup_t", redraw, "arrow", "null", true},
    // Viewer.
    {L"viewer_window_t", redraw_dbl, "arrow", "null", true},
    {L"viewer_view_t", redraw_dbl, "arrow", "null", true},
    {L"viewer_tool_window_t", redraw, "arrow", "null", true},
    {L"viewer_t_wait_window_t", redraw, "wait", "black", true},
    // Settings window: its frame and panes, and the channel divider's profile editor and analyser.
    {L"config_window_t", redraw, "arrow", "btnface", true},
    {L"config_pain_key_t", redraw, "arrow", "btnface", true},
    {L"config_pain_key_t_edit", redraw_dbl, "arrow", "window", true},  // the key capture field
    {L"ch_div_config_t", redraw, "arrow", "btnface", false},
    {L"ch_div_analyzer_t", redraw, "arrow", "btnface", false},
};

// Every other settings pane, and each pane's helper windows, has the look of a dialog.
const expected_class_t settings_pane = {L"config_pain_", redraw, "arrow", "btnface", false};

std::wstring name_of(const expected_class_t& e, const std::wstring& app_name) {
  return e.name[0] == L'*' ? app_name + (e.name + 1) : std::wstring(e.name);
}

// The row of class `name`; null when it has none.
const expected_class_t* row_of(const std::wstring& name, const std::wstring& app_name) {
  for (const expected_class_t& e : expected)
    if (name == name_of(e, app_name)) return &e;
  return name.rfind(settings_pane.name, 0) == 0 ? &settings_pane : nullptr;
}

std::string narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

TEST(main_program_classes, every_window_class_has_the_styles_cursor_and_brush_of_its_kind) {
  sandbox_t box("classes");
  box.install_main_program();
  const std::wstring probe = box.install(L"class_probe.dll");
  box.make_user_dir();
  process_t program;
  const std::wstring exe = box.dir() + L"velkin_player_x86.exe";
  ASSERT_TRUE(program.start(exe));
  HWND frame = nullptr;
  ASSERT_TRUE(wait_until(60000, [&] {
    frame = g_t::test::visible_window_of(program.id(), L"main_window_t");
    return frame && !g_t::test::visible_window_of(program.id(), L"progress_t");
  }));
  ::PostMessageW(frame, WM_COMMAND, settings_command, 0);
  ASSERT_TRUE(wait_until(30000, [&] { return g_t::test::visible_window_of(program.id(), L"config_window_t") != nullptr; }));

  const std::map<std::wstring, window_class_info_t> found =
      g_t::test::read_window_classes(program.handle(), g_t::without_long_prefix(probe),
                                     g_t::without_long_prefix(box.dir()) + L"classes.txt");
  ASSERT_FALSE(found.empty()) << "the probe listed nothing";

  for (const auto& [name, info] : found) {
    const expected_class_t* e = row_of(name, box.app_name());
    if (!e) {
      ADD_FAILURE() << "a class without its row: " << narrow(name);
      continue;
    }
    EXPECT_EQ(info.style, e->style) << narrow(name) << ": class styles (CS_DBLCLKS is 0x8)";
    EXPECT_EQ(info.cursor, e->cursor) << narrow(name);
    EXPECT_EQ(info.brush, e->brush) << narrow(name);
  }
  for (const expected_class_t& e : expected)
    if (e.always) EXPECT_TRUE(found.count(name_of(e, box.app_name()))) << "no window of class " << narrow(name_of(e, box.app_name()));
}

}  // namespace
