// The real channel-divider program in a sandbox: its window's class, title, frame and icon, its size at 96 DPI
// and at an absolute 144 DPI with screenshots saved beside the tests, its answer to the overlay's question,
// the settings written when it is closed or ended, a second copy running beside the first, and Play with an
// input that will not open.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/settings/ch_div_params.h"
#include "tests/core/settings/settings_files.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tests/support/ui_test_support.h"

namespace {

using g_t::test::process_t;

// The program runs as a separate process and is reached through these names and numbers, so they
// must match the ones it uses.
constexpr wchar_t window_class[] = L"velkin_player_ch_div_main_window_t";
constexpr wchar_t window_title[] = L"velkin player ch div";
constexpr UINT transparent_query = WM_APP + 12345;
constexpr int play_command = 3;
constexpr int exit_command = 13;

// Each test gets its own sandbox with an installed copy of the program. The box must stay the
// first member, because the two paths below are built from it.
struct ch_div_program : ::testing::Test {
  g_t::test::sandbox_t box{"chprog"};
  std::wstring exe = box.install(L"velkin_player_ch_div.exe");
  std::wstring settings = box.user_dir() + L"config_ch_div.ini";

  // The text follows ver=2 unchanged, so it can add keys to [application] or open another section,
  // as the Play test does with [player].
  void write_settings(const std::wstring& application_keys) {
    box.make_user_dir();
    g_t::test::write_utf16(settings, L"[application]\nver=2\n" + application_keys);
  }
  // Null means that the process did not start or showed no window within 20 seconds. Passing the
  // process id matters when two copies run, since their windows share class and title.
  HWND start(process_t& p) {
    if (!p.start(exe)) return nullptr;
    return g_t::test::wait_for_window(window_class, window_title, 20000, p.id());
  }
  static DWORD wait_for_end(process_t& p) {
    // The start value differs from 0, so a timeout cannot pass for a normal exit. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    DWORD code = 0xFFFF;
    EXPECT_TRUE(p.wait(15000, &code));
    return code;
  }
};

// The program's child windows of one class, left to right.
std::vector<RECT> children_of_class(HWND parent, const wchar_t* cls) {
  // The callback captures nothing, as a Windows callback must be a plain function, so its inputs
  // and results travel in this struct through the LPARAM.
  struct walk_t {
    HWND parent;
    const wchar_t* cls;
    std::vector<RECT> rects;
  } walk{parent, cls, {}};
  ::EnumChildWindows(
      parent,
      [](HWND w, LPARAM p) -> BOOL {
        auto* walk = reinterpret_cast<walk_t*>(p);
        wchar_t name[64] = {};
        ::GetClassNameW(w, name, 64);
        // TRUE continues the enumeration, so windows of other classes are passed over without
        // ending it.
        if (std::wstring(name) != walk->cls) return TRUE;
        // The rectangle arrives in screen coordinates and is mapped as two points into the
        // parent's client area, where the layout checks can compare it with 0 and the client size.
        RECT r;
        ::GetWindowRect(w, &r);
        ::MapWindowPoints(nullptr, walk->parent, reinterpret_cast<POINT*>(&r), 2);
        walk->rects.push_back(r);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  // Enumeration order does not give the position on screen, and callers index the result from left
  // to right.
  std::sort(walk.rects.begin(), walk.rects.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
  return walk.rects;
}

TEST_F(ch_div_program, the_window_answers_the_overlay_with_its_translucency_and_a_close_writes_the_settings) {
  struct {
    const wchar_t* keys;
    LRESULT answer;
  } cases[] = {{L"", 1}, {L"is_transparent=0\n", 0}};
  for (auto& c : cases) {
    // The first case writes no file, so its answer of 1 is the program's default; the second turns
    // translucency off.
    if (c.keys[0]) write_settings(c.keys);
    process_t p;
    HWND w = start(p);
    ASSERT_NE(w, nullptr) << c.answer;
    const LONG style = ::GetWindowLongW(w, GWL_STYLE);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
    EXPECT_EQ(style & (WS_CAPTION | WS_MINIMIZEBOX), WS_CAPTION | WS_MINIMIZEBOX);
    // This is neither of the expected answers, so an unset result cannot match. The five-second
    // limit on the call turns a hanging window into a failure.
    DWORD_PTR answer = 0xFF;
    ASSERT_TRUE(::SendMessageTimeoutW(w, transparent_query, 0, 0, SMTO_NORMAL, 5000, &answer));
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(c.answer));

    ::DeleteFileW(settings.c_str());
    ::PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(wait_for_end(p), 0u);
    // The settings file was deleted just before the close, so what is read here was written while
    // the program ended.
    g_t::test::ini_contents_t ini = g_t::test::parse_ini(settings);
    EXPECT_EQ(ini.at(L"application", L"ver"), L"2");
    EXPECT_EQ(ini.at(L"application", L"is_transparent"), std::to_wstring(c.answer));
  }
}

TEST_F(ch_div_program, the_program_carries_its_own_icon_as_resource_100) {
  // Loaded as data, the executable's resources can be read without running its code.
  HMODULE image = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(image, nullptr);
  EXPECT_NE(::FindResourceW(image, MAKEINTRESOURCEW(100), MAKEINTRESOURCEW(14)), nullptr);  // an icon group
  HANDLE icon = ::LoadImageW(image, MAKEINTRESOURCEW(100), IMAGE_ICON, 256, 256, 0);
  EXPECT_NE(icon, nullptr);
  if (icon) ::DestroyIcon(static_cast<HICON>(icon));
  ::FreeLibrary(image);
}

TEST_F(ch_div_program, the_bar_fits_its_strips_and_sliders_at_96_dpi_and_at_an_absolute_144) {
  // Slider widths scale with the DPI: 100 * 144 / 96 = 150.
  struct {
    const wchar_t* keys;
    const wchar_t* shot;
    LONG slider;
  } cases[] = {
      {L"", L"ch_div_main_window_96.bmp", 100},
      {L"dpi=144\nis_dpi_abs=1\n", L"ch_div_main_window_144.bmp", 150},
  };
  for (auto& c : cases) {
    write_settings(c.keys);
    process_t p;
    HWND w = start(p);
    ASSERT_NE(w, nullptr) << c.slider;
    // Clear of the other tests' fixed windows.
    ::SetWindowPos(w, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    g_t::test::pump_messages(300);
    std::vector<RECT> strips = children_of_class(w, L"toolbar_t"), sliders = children_of_class(w, L"trackbar_t");
    ASSERT_EQ(strips.size(), 2u);
    ASSERT_EQ(sliders.size(), 2u);
    // Strip widths are measured rather than fixed. The checks below require strip, slider, strip,
    // slider without gaps, each starting where the widths before it add up to.
    const LONG w1 = strips[0].right - strips[0].left, w2 = strips[1].right - strips[1].left;
    RECT client;
    ::GetClientRect(w, &client);
    for (const RECT& s : sliders) EXPECT_EQ(s.right - s.left, c.slider);
    EXPECT_EQ(client.right, w1 + w2 + 2 * c.slider);
    EXPECT_EQ(client.bottom, strips[0].bottom - strips[0].top);
    // Menu, Input mute and Play; the gain; Mute; the volume.
    EXPECT_EQ(strips[0].left, 0);
    EXPECT_EQ(sliders[0].left, w1);
    EXPECT_EQ(strips[1].left, w1 + c.slider);
    EXPECT_EQ(sliders[1].left, w1 + c.slider + w2);

    POINT origin = {0, 0};
    ::ClientToScreen(w, &origin);
    const RECT area = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    // The strips and sliders are drawn: the bar is not one flat colour. The other process paints in its
    // own time, and a fresh display may show the window black a while first.
    g_t::test::capture_t shot;
    size_t differing = 0;
    // Each attempt captures afresh and counts the pixels whose colour differs from the first one,
    // leaving out the top byte. More than a twentieth is enough; otherwise it tries again after
    // 100 ms, up to 50 times.
    for (int attempt = 0; attempt < 50; ++attempt) {
      shot = g_t::test::capture_screen(area);
      differing = 0;
      for (uint32_t px : shot.pixels) differing += (px & 0xFFFFFF) != (shot.pixels[0] & 0xFFFFFF);
      if (differing > shot.pixels.size() / 20) break;
      g_t::test::pump_messages(100);
    }
    // The picture is saved before the check, so a failed run leaves it to look at.
    shot.save_bmp(g_t::get_module_dir() + c.shot);
    EXPECT_GT(differing, shot.pixels.size() / 20);

    ::SendMessageW(w, WM_COMMAND, exit_command, 0);
    EXPECT_EQ(wait_for_end(p), 0u);
  }
}

TEST_F(ch_div_program, a_second_copy_runs_beside_the_first_and_both_write_the_settings) {
  process_t first, second;
  HWND a = start(first);
  ASSERT_NE(a, nullptr);
  HWND b = start(second);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // A wait of 0 returns at once; false means that the first copy is still running after the second
  // has opened its window.
  EXPECT_FALSE(first.wait(0));
  ::PostMessageW(a, WM_CLOSE, 0, 0);
  EXPECT_EQ(wait_for_end(first), 0u);
  ::DeleteFileW(settings.c_str());
  EXPECT_TRUE(::IsWindow(b));
  ::PostMessageW(b, WM_COMMAND, exit_command, 0);
  EXPECT_EQ(wait_for_end(second), 0u);
  // The file was deleted after the first copy ended, so this one comes from the second.
  EXPECT_EQ(g_t::test::parse_ini(settings).at(L"application", L"ver"), L"2");
}

TEST_F(ch_div_program, play_with_an_input_that_will_not_open_keeps_the_program_and_says_why_in_its_window) {
  // Wine's loopback stream has no capture service: the input is listed but does not open.
  write_settings(L"[player]\nplayer_audio_input=Loopback: velkin_stereo\nplayer_audio_output=loop\n");
  ch_div_params_t profile;
  // This name is what player_audio_output in the settings above refers to, so the output side has
  // a profile and the failure comes from the input.
  profile.name = L"loop";
  profile.output = L"Wasapi: velkin_7_1";
  profile.out_samp = 48000;
  profile.bits = 24;
  for (auto& m : profile.mask) m = 1;
  const std::wstring folder = box.user_dir() + L"ch_div";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  ASSERT_TRUE(profile.save(folder + L"\\"));
  process_t p;
  HWND w = start(p);
  ASSERT_NE(w, nullptr);
  ::PostMessageW(w, WM_COMMAND, play_command, 0);
  // #32770 is the system's dialog class, which message boxes use. The note has the main window's
  // title, so the class tells them apart.
  HWND note = g_t::test::wait_for_window(L"#32770", window_title, 20000, p.id());
  ASSERT_NE(note, nullptr) << "no note in the window";
  EXPECT_EQ(::GetWindow(note, GW_OWNER), w);
  wchar_t text[512] = {};
  ::GetDlgItemTextW(note, 0xFFFF, text, 512);  // the message box's text
  // The comparison stops after "(0x", leaving the error code itself open; the closing bracket is
  // checked separately.
  const std::wstring expected =
      L"入力ディバイスを開けませんでした: Loopback: velkin_stereo\nキャプチャサービスを得られませんでした。\n"
      L"メニューの「入力」で別の入力を選んでください。\n(0x";
  EXPECT_EQ(std::wstring(text).substr(0, expected.size()), expected) << std::wstring(text);
  EXPECT_EQ(std::wstring(text).back(), L')');
  EXPECT_FALSE(p.wait(0)) << "the program ended";
  ::PostMessageW(note, WM_COMMAND, IDOK, 0);
  ::PostMessageW(w, WM_COMMAND, exit_command, 0);
  // The note is dismissed before the exit command is posted, and a failed Play must not change the
  // exit code.
  EXPECT_EQ(wait_for_end(p), 0u);
}

}  // namespace
