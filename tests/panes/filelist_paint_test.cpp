// The file-list view's painting and window procedure: the formatters, the row animation on a clock of
// the test's own, click shortcuts, resizes and input reset, pixels of the back buffer in each mode, and
// thumbnails replaced by a loader while the view paints. The back buffers are saved as bitmaps beside
// the test program for a person to look at.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "panes/filelist/view/file_format.h"
#include "panes/filelist/pane/filelist_window.h"
#include "tests/panes/filelist_view_support.h"
#include "tests/support/fault_counter.h"
#include "tests/support/lost_device.h"
#include "tests/support/present_spy.h"
#include "ui/widgets/controls/scrollbar.h"
#include "ui/widgets/ui_clock.h"

namespace g_t::test {
namespace {

using view_t = filelist_view_t;

bool is_black(uint32_t c) { return red(c) < 8 && green(c) < 8 && blue(c) < 8; }
bool is_white(uint32_t c) { return red(c) > 200 && green(c) > 200 && blue(c) > 200; }
bool is_red(uint32_t c) { return red(c) > 240 && green(c) < 16 && blue(c) < 16; }
std::string rgb(uint32_t c) {
  return std::to_string(red(c)) + "," + std::to_string(green(c)) + "," + std::to_string(blue(c));
}

int white_in(const capture_t& shot, RECT r) {
  int count = 0;
  for (int y = std::max(0L, r.top); y < std::min<LONG>(shot.height, r.bottom); ++y)
    for (int x = std::max(0L, r.left); x < std::min<LONG>(shot.width, r.right); ++x) count += is_white(shot.at(x, y));
  return count;
}

class filelist_paint_test : public ::testing::Test {
 protected:
  void TearDown() override { g_ui_clock = saved_clock; }
  DWORD (*saved_clock)() = g_ui_clock;
};

// ---- Formatters and text measuring

TEST_F(filelist_paint_test, file_sizes_use_the_largest_whole_unit) {
  const struct {
    int64_t size;
    const wchar_t* text;
  } cases[] = {{0, L"0  B"},           {1023, L"1023  B"},          {1024, L"1 KB"},
               {1048575, L"1023 KB"},  {1048576, L"1 MB"},           {1LL << 30, L"1 GB"},
               {(5LL << 30) - 1, L"4 GB"}, {-5, L"-5  B"}};
  for (const auto& c : cases) {
    wchar_t out[100];
    format_file_size(out, 100, c.size);
    EXPECT_STREQ(out, c.text) << c.size;
  }
}

TEST_F(filelist_paint_test, file_times_print_local_minutes_and_nothing_for_zero) {
  wchar_t out[100] = L"stale";
  format_file_time(out, 100, FILETIME{0, 0});
  EXPECT_STREQ(out, L"");
  SYSTEMTIME local = {2024, 3, 2, 5, 7, 9, 41, 500};
  FILETIME local_ft, utc;
  ASSERT_TRUE(::SystemTimeToFileTime(&local, &local_ft));
  ASSERT_TRUE(::LocalFileTimeToFileTime(&local_ft, &utc));
  format_file_time(out, 100, utc);
  EXPECT_STREQ(out, L"24/03/05 07:09");
}

TEST_F(filelist_paint_test, parent_folders_are_the_text_before_the_last_backslash) {
  const struct {
    const wchar_t* path;
    const wchar_t* parent;
  } cases[] = {{L"C:\\t\\sub\\a.txt", L"C:\\t\\sub"}, {L"C:\\a.txt", L"C:"}, {L"no backslash", L""}};
  for (const auto& c : cases) {
    path_t p;
    p.path.assign(c.path);
    wchar_t out[512] = L"stale";
    format_parent_folder(&p, out);
    EXPECT_STREQ(out, c.parent) << c.path;
  }
}

TEST_F(filelist_paint_test, text_widths_grow_with_the_text_in_the_views_font) {
  filelist_run_t run;
  view_t* view = run.view();
  const int one = view->calc_text_width(L"W"), three = view->calc_text_width(L"WWW");
  EXPECT_GT(one, 1);
  EXPECT_NEAR(three, 3 * one, 2);
  EXPECT_EQ(view->calc_text_width(L""), 1) << "an empty text still counts as measured";
}

// ---- Icon-mode rows

TEST_F(filelist_paint_test, rows_step_once_per_paint_snap_after_a_pause_and_new_rows_jump) {
  static DWORD now = 5000;
  g_ui_clock = [] { return now; };
  filelist_run_t run;
  run.place_view(600, 900);
  view_t* view = run.view();
  view->set_thumb_size(256);
  item_t* item = make_item(L"a.jpg");
  give_thumb(item, 256, 256, all_red);
  run.list({item});
  paint_view(view);
  ASSERT_FALSE(view->icon_heights.empty());
  EXPECT_EQ(view->icon_heights[0].current, 256.0f) << "a row seen for the first time takes its height at once";
  EXPECT_FALSE(view->repaint_timer_on);

  item->thumb_h = 512;  // a portrait picture arrives: the row heads for 2S
  paint_view(view);
  EXPECT_EQ(view->icon_heights[0].target, 512);
  EXPECT_NEAR(view->icon_heights[0].current, 256 + 25.6f, 0.01f) << "two paints 0 ms apart still take one step";
  EXPECT_TRUE(view->repaint_timer_on);

  now += 100;
  paint_view(view);
  EXPECT_EQ(view->icon_heights[0].current, 512.0f) << "after 100 ms the row has snapped to its target";
  EXPECT_FALSE(view->repaint_timer_on) << "the repaint timer stops with the last moving row";

  item_t* next[] = {make_item(L"b.jpg"), make_item(L"c.jpg"), make_item(L"d.jpg")};
  for (item_t* it : next) {
    give_thumb(it, 128, 256, gradient);
    it->list_pos = static_cast<int32_t>(view->items.size());
    view->items.push_back(it);
  }
  paint_view(view);
  ASSERT_EQ(view->icon_heights.size(), 2u);
  EXPECT_EQ(view->icon_heights[1].current, static_cast<float>(view->icon_heights[1].target));
  EXPECT_FALSE(view->repaint_timer_on) << "a new row does not animate";
}

TEST_F(filelist_paint_test, below_64_pixels_rows_are_the_size_and_no_thumbnail_is_drawn) {
  filelist_run_t run;
  view_t* view = run.view();
  view->set_thumb_size(48);
  item_t* item = make_item(L"a.jpg");
  give_thumb(item, 256, 512, all_red);
  run.list({item});
  capture_t shot = paint_view(view);
  EXPECT_EQ(view->icon_heights[0].target, 48);
  EXPECT_FALSE(item->thumb_srv);
  const int x = view->get_icon_xoff(0) + view->margin + view->spacing;
  EXPECT_FALSE(is_red(shot.at(x + 24, view->margin + view->spacing + 24)));
}

// ---- Click shortcuts

TEST_F(filelist_paint_test, click_shortcuts_apply_outside_on_empty_space_and_to_other_buttons) {
  filelist_run_t run;
  view_t* view = run.view();
  view->set_mode(view_t::report_mode);
  run.place_view(600, 400);
  run.list({make_item(L"first.txt"), make_item(L"second.txt")});
  paint_view(view);
  const int H = view->get_item_height(), name_x = view->spacing + view->line_height + 4;
  RECT detail = {};
  for (int c = 1; c < filelist_column_window_t::column_count && detail.left == detail.right; ++c)
    run.pane->column_window->get_rect(c, &detail);
  ASSERT_LT(detail.left, detail.right) << "a detail column is shown";
  const struct {
    const char* where;
    POINT p;
    UINT message;
    bool taken;
  } cases[] = {
      {"outside", {-5, 5}, WM_RBUTTONDOWN, true},
      {"empty", {50, 10 * H}, WM_LBUTTONDOWN, true},
      {"empty", {50, 10 * H}, WM_RBUTTONUP, false},
      {"name", {name_x, H / 2}, WM_LBUTTONDOWN, false},
      {"name", {name_x, H / 2}, WM_LBUTTONDBLCLK, false},
      {"name", {name_x, H / 2}, WM_RBUTTONDOWN, false},
      {"name", {name_x, H / 2}, WM_MBUTTONDOWN, true},
      {"name", {name_x, H / 2}, WM_XBUTTONUP, true},
      {"picture", {view->spacing + 1, H / 2}, WM_LBUTTONUP, false},
      {"detail", {(detail.left + detail.right) / 2, H / 2}, WM_LBUTTONDOWN, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(view->is_accept_click_shortcut(view->hwnd(), c.message, 0, MAKELPARAM(c.p.x, c.p.y)), c.taken)
        << c.where << " message " << std::hex << c.message;
  }
  // From the frame's coordinates: the point is mapped into the view first.
  POINT in_frame = {name_x, H / 2};
  ::MapWindowPoints(view->hwnd(), run.host.get_handle(), &in_frame, 1);
  EXPECT_FALSE(view->is_accept_click_shortcut(run.host.get_handle(), WM_LBUTTONDOWN, 0,
                                              MAKELPARAM(in_frame.x, in_frame.y)));
  view->selecting = 1;
  EXPECT_FALSE(view->is_accept_click_shortcut(view->hwnd(), WM_MBUTTONDOWN, 0, MAKELPARAM(-5, 5)))
      << "nothing during a rubber band";
  view->selecting = 0;
  view->dragging = 1;
  EXPECT_FALSE(view->is_accept_click_shortcut(view->hwnd(), WM_MBUTTONDOWN, 0, MAKELPARAM(-5, 5)))
      << "nothing while the view drags";
  view->dragging = 0;
}

// ---- Window procedure

TEST_F(filelist_paint_test, every_resize_keeps_a_swap_chain_that_paints_even_through_a_collapsed_pane) {
  filelist_run_t run;
  view_t* view = run.view();
  run.list({make_item(L"a.txt")});
  // The pane lays out the view; a pane with no room gives it a 0 x 0 client, as a collapsed pane does.
  const SIZE sizes[] = {{300, 200}, {0, 0}, {1, 1}, {0, 120}, {640, 480}};
  bool seen_empty = false;
  for (SIZE s : sizes) {
    run.place_view(s.cx, s.cy);
    RECT rc = {};
    ::GetClientRect(view->hwnd(), &rc);
    seen_empty |= rc.right == 0 && rc.bottom == 0;
    EXPECT_EQ(view->list_item_width, rc.right);
    EXPECT_EQ(view->client_height, rc.bottom);
    DXGI_SWAP_CHAIN_DESC desc = {};
    ASSERT_TRUE(SUCCEEDED(view->swap_chain->GetDesc(&desc)));
    EXPECT_EQ(desc.BufferDesc.Width, UINT(std::max(1L, rc.right))) << s.cx << " x " << s.cy;
    EXPECT_EQ(desc.BufferDesc.Height, UINT(std::max(1L, rc.bottom))) << s.cx << " x " << s.cy;
    capture_t shot = paint_view(view);
    ASSERT_EQ(shot.width, std::max(1L, rc.right));
    EXPECT_TRUE(is_black(shot.at(shot.width - 1, shot.height - 1))) << rgb(shot.at(shot.width - 1, shot.height - 1));
    EXPECT_TRUE(SUCCEEDED(view->swap_chain->Present(0, 0)));
  }
  EXPECT_TRUE(seen_empty) << "one layout left the view no room at all";
}

// The pane's window gets sizes and paints while its parts are still being made, one step at a time.
TEST_F(filelist_paint_test, making_the_pane_raises_no_fault_in_its_early_messages) {
  fault_counter_t counter;
  {
    filelist_run_t run;
    run.place_view(500, 300);
    pump_messages(50);
  }
  EXPECT_EQ(counter.faults(), 0);
}

TEST_F(filelist_paint_test, losing_the_capture_returns_input_to_idle_and_the_menu_key_stops_at_the_view) {
  filelist_run_t run;
  view_t* view = run.view();
  view->press_state = 1;
  view->selecting = 1;
  view->auto_scroll = 1;
  view->double_clicked = 1;
  ::SendMessageW(view->hwnd(), WM_CAPTURECHANGED, 0, 0);
  EXPECT_EQ(view->press_state, 3);
  EXPECT_EQ(view->selecting, 0);
  EXPECT_EQ(view->auto_scroll, 0);
  EXPECT_EQ(view->double_clicked, 0);
  EXPECT_EQ(::SendMessageW(view->hwnd(), WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
}

TEST_F(filelist_paint_test, the_viewer_selects_one_item_alone_and_an_index_outside_selects_nothing) {
  filelist_run_t run;
  view_t* view = run.view();
  run.list({make_item(L"a"), make_item(L"b"), make_item(L"c")});
  view->items[0]->selected = 1;
  ::SendMessageW(view->hwnd(), view_t::select_item_message, 2, 0);
  EXPECT_EQ(view->items[0]->selected, 0);
  EXPECT_EQ(view->items[2]->selected, 1);
  EXPECT_EQ(view->focus_index, 2);
  ::SendMessageW(view->hwnd(), view_t::select_item_message, 7, 0);
  EXPECT_EQ(view->items[2]->selected, 1);
  EXPECT_EQ(view->focus_index, 2);
}

// The shell's menu while shown: records the messages handed to it.
struct menu_spy_t : IContextMenu2 {
  UINT last = 0;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryContextMenu(HMENU, UINT, UINT, UINT, UINT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InvokeCommand(CMINVOKECOMMANDINFO*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCommandString(UINT_PTR, UINT, UINT*, CHAR*, UINT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE HandleMenuMsg(UINT message, WPARAM, LPARAM) override {
    last = message;
    return S_OK;
  }
};

TEST_F(filelist_paint_test, submenu_pop_ups_reach_the_shell_menu_while_one_is_shown) {
  filelist_run_t run;
  view_t* view = run.view();
  EXPECT_EQ(::SendMessageW(view->hwnd(), WM_INITMENUPOPUP, 0, 0), 0) << "without a shell menu nothing happens";
  menu_spy_t spy;
  view->context_menu = &spy;
  EXPECT_EQ(::SendMessageW(view->hwnd(), WM_INITMENUPOPUP, 0, 0), 0);
  EXPECT_EQ(spy.last, UINT(WM_INITMENUPOPUP));
  view->context_menu = nullptr;
}

// ---- Pixels of the back buffer

TEST_F(filelist_paint_test, icon_cells_show_background_pictures_highlights_and_names_where_they_belong) {
  filelist_run_t run;
  run.place_view(720, 600);
  view_t* view = run.view();
  std::vector<item_t*> items = fixture_items();
  run.list(items);
  view->focus_index = 1;
  const int M = view->icon_margin, P = view->icon_spacing;
  // The red picture stays red at its centre at every size, through the mip levels below 256.
  for (int size : {64, 128, 256}) {
    view->set_thumb_size(size);
    capture_t shot = paint_view(view);
    const int Ht = static_cast<int>(view->icon_heights[0].current);
    const int x = view->get_icon_xoff(0) + M + P + size / 2, y = M + P + Ht / 2;
    EXPECT_TRUE(is_red(shot.at(x, y))) << "size " << size << ": " << rgb(shot.at(x, y));
    EXPECT_TRUE(is_black(shot.at(shot.width - 1, shot.height - 1))) << "size " << size;
  }
  view->set_thumb_size(128);
  capture_t shot = paint_view(view);
  shot.save_bmp(get_module_dir() + L"filelist_paint_pixels.bmp");
  const int S = 128, W = view->get_item_width(), Ht = static_cast<int>(view->icon_heights[0].current);
  const int x1 = view->get_icon_xoff(1), x2 = view->get_icon_xoff(2);
  EXPECT_FALSE(is_black(shot.at(x1 + M + 1, M + 1))) << "the focus highlight fills its cell's inside";
  EXPECT_FALSE(is_black(shot.at(x1 + W - M - 2, M + 1)));
  EXPECT_TRUE(is_black(shot.at(x1 + M - 2, M + 1))) << "and stops at the cell's margin: " << rgb(shot.at(x1 + 1, 1));
  EXPECT_TRUE(is_black(shot.at(x1 + W - M + 1, M + 1)));
  // The landscape picture (blue over green) is centred in its area and lands the right way up.
  const int landscape_h = S * 160 / 256, landscape_top = M + P + (Ht - landscape_h) / 2;
  EXPECT_EQ(blue(shot.at(x1 + M + P + S / 2, landscape_top + 4)) > 200, true) << rgb(shot.at(x1 + M + P + S / 2, landscape_top + 4));
  EXPECT_EQ(green(shot.at(x1 + M + P + S / 2, landscape_top + landscape_h - 5)) > 200, true);
  // The portrait picture's name: white inside its box, none just around it.
  const item_t* portrait = items[2];
  const RECT name = {x2 + M + P, M + 3 * P + Ht, x2 + M + P + S, M + 3 * P + Ht + view->line_height * portrait->name_lines};
  EXPECT_GT(white_in(shot, name), 10);
  EXPECT_EQ(white_in(shot, {name.left - 3, name.top, name.left, name.bottom}), 0);
  EXPECT_EQ(white_in(shot, {name.left, name.bottom, name.right, name.bottom + 3}), 0);
  EXPECT_EQ(white_in(shot, {name.right, name.top, name.right + 3, name.bottom}), 0);
  EXPECT_EQ(white_in(shot, {name.left, name.top - 3, name.right, name.top}), 0);
  EXPECT_EQ(items.back()->name_lines, 4);
  EXPECT_EQ(items.back()->name_clipped, 1) << "the long name is cut to four lines";
}

// The GDI pass is left out when no cell needs it; a cell that does must still get its part beside
// pictures. (Made-up files have no image-list icon here: folders do.)
TEST_F(filelist_paint_test, icon_cells_keep_their_image_list_icons_beside_pictures) {
  struct case_t {
    bool picture;
    bool gdi;
    const char* what;
  } cases[] = {
      {false, true, "a folder's image-list icon beside a picture"},
      {true, false, "a folder's picture alone"},
  };
  for (const case_t& c : cases) {
    filelist_run_t run;
    run.place_view(600, 400);
    view_t* view = run.view();
    item_t* neighbour = make_item(L"neighbour.png");
    give_thumb(neighbour, 256, 256, all_red);
    item_t* it = make_item(L"folder", true);
    it->fast_icon_index = filesys_t::inst()->load_icon_idx_fast(&it->path);
    ASSERT_GT(it->fast_icon_index, 1);
    if (c.picture) give_thumb(it, 256, 256, all_red);
    run.list({neighbour, it});
    view->set_thumb_size(128);
    capture_t shot = paint_view(view);
    const int S = 128, M = view->icon_margin, P = view->icon_spacing;
    const int Ht = static_cast<int>(view->icon_heights[0].current);
    const int x = view->get_icon_xoff(1) + M + P, top = M + P + (Ht - S) / 2;
    int red_count = 0, other = 0;
    for (int y = top; y < top + S; ++y)
      for (int px = x; px < x + S; ++px) {
        const uint32_t pixel = shot.at(px, y);
        if (is_red(pixel)) ++red_count;
        else if (!is_black(pixel)) ++other;
      }
    if (c.gdi) {
      EXPECT_GT(other, 20) << c.what << ": the GDI part is missing";
    } else {
      EXPECT_EQ(other, 0) << c.what;
      EXPECT_EQ(red_count, S * S) << c.what;
    }
    EXPECT_TRUE(is_red(shot.at(view->get_icon_xoff(0) + M + P + S / 2, M + P + Ht / 2))) << c.what;
  }
}

// The pixels of image `index` of `list` at the list's own size, top-down 0xAARRGGBB; an icon without
// alpha takes it from its mask.
std::vector<uint32_t> icon_pixels(IImageList* list, int index, int* edge) {
  std::vector<uint32_t> out;
  HICON icon = nullptr;
  if (FAILED(list->GetIcon(index, ILD_TRANSPARENT, &icon)) || !icon) return out;
  ICONINFO info = {};
  ::GetIconInfo(icon, &info);
  BITMAP bm = {};
  ::GetObjectW(info.hbmColor, sizeof bm, &bm);
  *edge = bm.bmWidth;
  const int w = bm.bmWidth, h = bm.bmHeight;
  BITMAPINFO bi = {{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB}};
  out.resize(static_cast<size_t>(w) * h);
  std::vector<uint32_t> mask(out.size());
  HDC screen = ::GetDC(nullptr);
  ::GetDIBits(screen, info.hbmColor, 0, h, out.data(), &bi, DIB_RGB_COLORS);
  ::GetDIBits(screen, info.hbmMask, 0, h, mask.data(), &bi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  bool alpha = false;
  for (uint32_t p : out) alpha |= (p >> 24) != 0;
  if (!alpha)
    for (size_t i = 0; i < out.size(); ++i) out[i] = (mask[i] & 0xFFFFFF) ? 0 : (out[i] | 0xFF000000);
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
  ::DestroyIcon(icon);
  return out;
}

// How far the square of edge S at (x0, y0) of `shot` is from `icon` (native x native pixels) averaged
// down to S over black: the largest difference of a colour channel between the means of matching blocks,
// eight blocks a side (quadrants on small squares). A cut icon shows its top-left corner enlarged and
// differs by far.
struct block_difference_t {
  int worst = 0, bx = 0, by = 0;
};
block_difference_t compare_blocks(const capture_t& shot, int x0, int y0, int S, const std::vector<uint32_t>& icon,
                                  int native) {
  block_difference_t out;
  const int B = S >= 64 ? S / 8 : S / 2;
  for (int by = 0; by < S / B; ++by)
    for (int bx = 0; bx < S / B; ++bx) {
      double drawn[3] = {}, want[3] = {};
      for (int y = by * B; y < (by + 1) * B; ++y)
        for (int x = bx * B; x < (bx + 1) * B; ++x) {
          const uint32_t c = shot.at(x0 + x, y0 + y);
          drawn[0] += red(c), drawn[1] += green(c), drawn[2] += blue(c);
        }
      const int left = bx * B * native / S, right = (bx + 1) * B * native / S;
      const int top = by * B * native / S, bottom = (by + 1) * B * native / S;
      for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
          const uint32_t c = icon[static_cast<size_t>(y) * native + x];
          const double a = (c >> 24) / 255.0;  // icons keep straight alpha: over black a point is its colour x a
          want[0] += red(c) * a, want[1] += green(c) * a, want[2] += blue(c) * a;
        }
      const double n_want = static_cast<double>(right - left) * (bottom - top);
      for (int k = 0; k < 3; ++k) {
        const int d = static_cast<int>(std::abs(drawn[k] / (B * B) - want[k] / n_want));
        if (d > out.worst) out.worst = d, out.bx = bx, out.by = by;
      }
    }
  return out;
}

// Shell icons are drawn whole into their square, scaled to it, not at the system list's own size and
// cut by the square: in icon mode at 64 px and above (lists of larger icons) and in list mode at the
// line height (the list of the next larger size).
TEST_F(filelist_paint_test, shell_icons_of_each_size_are_scaled_whole_into_their_square) {
  static DWORD now = 5000;
  g_ui_clock = [] { return now; };
  filelist_run_t run;
  run.place_view(600, 600);
  view_t* view = run.view();
  item_t* it = make_item(L"folder", true);
  it->fast_icon_index = filesys_t::inst()->load_icon_idx_fast(&it->path);
  ASSERT_GT(it->fast_icon_index, 1);
  run.list({it});
  view->focus_index = -1;
  for (int S : {64, 128, 256, 0}) {
    const bool list_mode = S == 0;
    if (list_mode) view->set_mode(view_t::list_mode);
    else view->set_thumb_size(S);
    paint_view(view);
    now += 1000;  // the row has reached its height
    capture_t shot = paint_view(view);
    int x0 = view->spacing, y0 = view->spacing;
    if (list_mode) {
      S = view->line_height;
    } else {
      const int M = view->icon_margin, P = view->icon_spacing;
      const int Ht = static_cast<int>(view->icon_heights[0].current);
      x0 = view->get_icon_xoff(0) + M + P, y0 = M + P + (Ht - S) / 2;
    }
    SCOPED_TRACE(S);
    shot.save_bmp(get_module_dir() + L"filelist_paint_shell_icon_" + std::to_wstring(S) + L".bmp");
    ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x0 + S <= shot.width && y0 + S <= shot.height)
        << "cell at " << x0 << "," << y0 << " in " << shot.width << " x " << shot.height;
    // The view draws from the list of the smallest icons that are at least S.
    int native = 0;
    const std::vector<uint32_t> icon = icon_pixels(filesys_t::get_img_list(S), it->fast_icon_index - 1, &native);
    ASSERT_GE(native, S);
    const block_difference_t d = compare_blocks(shot, x0, y0, S, icon, native);
    EXPECT_LE(d.worst, 40) << "block (" << d.bx << ", " << d.by << ") of the cell differs from the icon scaled";
  }
}

TEST_F(filelist_paint_test, the_dots_of_a_name_cut_by_the_views_edge_stay_inside_it_right_of_the_icon) {
  filelist_run_t run;
  view_t* view = run.view();
  view->set_mode(view_t::list_mode);
  run.place_view(260, 120);
  std::vector<item_t*> items;
  for (int i = 0; i < 3; ++i)
    items.push_back(make_item(L"a name far too wide for the narrow view of this test " + std::to_wstring(i)));
  run.list(items);
  capture_t shot = paint_view(view);
  const int E = view->calc_text_width(L"..."), L = view->line_height, P = view->spacing;
  const int w = view->list_item_width;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i]->name_clipped, 1) << i;
    const int top = i * view->get_item_height() + P;
    EXPECT_GT(white_in(shot, {w - E, top, w, top + L}), 2) << "the dots of entry " << i;
  }
  EXPECT_GE(w - E, L + 2 * P);
  shot.save_bmp(get_module_dir() + L"filelist_paint_list_cut.bmp");
}

// Where the paint puts an entry: the bounding box of what changes when the item alone is selected.
RECT painted_highlight(view_t* view, int index) {
  const capture_t plain = paint_view(view);
  view->items[index]->selected = 1;
  const capture_t lit = paint_view(view);
  view->items[index]->selected = 0;
  RECT box = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  for (int y = 0; y < lit.height; ++y)
    for (int x = 0; x < lit.width; ++x)
      if (lit.at(x, y) != plain.at(x, y)) box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                                                 std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
  return box.left == LONG_MAX ? RECT{} : box;
}

// 300 items in 8 list-mode columns of different widths: each item's rectangle lies where the paint puts
// its entry (the highlight spans the icon and the name from the column's left edge), whichever column
// is shown first, and a hit on its icon finds it. Columns off the view paint nothing. The hover's
// repaint bands come from the same rectangles.
TEST_F(filelist_paint_test, list_mode_item_rectangles_are_where_the_entries_are_painted) {
  filelist_run_t run;
  view_t* view = run.view();
  view->set_mode(view_t::list_mode);
  const int R = view->get_item_height(), rows = 38;
  run.place_view(700, rows * R + run.pane->h_scroll->calc_size());
  const int name_lengths[8] = {4, 14, 6, 18, 9, 11, 5, 16};
  std::vector<item_t*> items;
  for (int i = 0; i < 300; ++i) items.push_back(make_item(std::wstring(name_lengths[i / rows], L'w') + std::to_wstring(i)));
  run.list(items);
  ASSERT_TRUE(run.pane->h_scroll->visible);
  ASSERT_EQ(view->list_rows(), rows);
  ASSERT_EQ(view->list_columns.size(), 8u);
  const int P = view->spacing, L = view->line_height, G = view->column_gap, W = view->list_item_width;
  const struct {
    int first;  // the first column shown
    int index;
    bool painted;
    const char* where;
  } cases[] = {
      {0, 0, true, "first column, top"},
      {0, rows - 1, true, "first column, bottom"},
      {0, rows, true, "second column, top"},
      {0, 2 * rows + 17, true, "third column"},
      {0, 3 * rows + 5, true, "a middle column"},
      {0, 299, false, "the last column, not shown"},
      {1, rows + 3, true, "scrolled by a column: now the first shown"},
      {1, 3 * rows + 20, true, "scrolled by a column: a middle column"},
      {1, 7, false, "scrolled by a column: left of the view"},
      {5, 5 * rows + 1, true, "scrolled to the end: the first shown"},
      {5, 7 * rows, true, "scrolled to the end: the last column, top"},
      {5, 299, true, "scrolled to the end: the last item"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    view->show_item(c.first * rows);
    ASSERT_EQ(run.pane->h_scroll->pos, c.first);
    const RECT painted = painted_highlight(view, c.index);
    const RECT rect = view->get_item_rect(c.index);
    ASSERT_EQ(painted.right > painted.left, c.painted);
    if (!c.painted) {
      EXPECT_TRUE(rect.right <= 0 || rect.left >= W || ::IsRectEmpty(&rect))
          << "not painted, yet inside the view: " << rect.left << ".." << rect.right;
      continue;
    }
    const int column = c.index / rows;
    ASSERT_GT(view->list_columns[column], 0) << "a painted column is measured";
    EXPECT_EQ(rect.right - rect.left, view->list_columns[column]);
    EXPECT_EQ(rect.top, (c.index % rows) * R);
    EXPECT_EQ(rect.bottom, rect.top + R);
    const int wide = std::min(view->list_columns[column] - G, 3 * P + L + items[c.index]->name_width);
    EXPECT_EQ(painted.left, rect.left);
    EXPECT_EQ(painted.top, rect.top);
    EXPECT_EQ(painted.bottom, rect.bottom);
    EXPECT_EQ(painted.right, std::min<LONG>(rect.left + wide, W));
    int hit_index = -1;
    EXPECT_EQ(view->hit_test(rect.left + P + L / 2, rect.top + R / 2, &hit_index), view_t::hit_picture);
    EXPECT_EQ(hit_index, c.index);
  }
  // Scrolled by a column, an item of the column left of the view lies one column width left of 0.
  view->show_item(rows);
  const RECT left_of_view = view->get_item_rect(7);
  EXPECT_EQ(left_of_view.right, 0);
  EXPECT_EQ(left_of_view.left, -view->list_columns[0]);

  // The hover moves from an item of the third column to one of the first: the rows of both are
  // repainted across the view.
  view->show_item(0);
  paint_view(view);
  const int third = view->list_columns[0] + view->list_columns[1];
  ::SendMessageW(view->hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(third + P + 1, 5 * R + R / 2));
  ASSERT_EQ(view->hover_index, 2 * rows + 5);
  ::ValidateRect(view->hwnd(), nullptr);
  ::SendMessageW(view->hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(P + 1, R + R / 2));
  ASSERT_EQ(view->hover_index, 1);
  HRGN dirty = ::CreateRectRgn(0, 0, 0, 0);
  ::GetUpdateRgn(view->hwnd(), dirty, FALSE);
  EXPECT_TRUE(::PtInRegion(dirty, W - 1, 5 * R + R / 2)) << "the row the hover left";
  EXPECT_TRUE(::PtInRegion(dirty, W - 1, R + R / 2)) << "the row the hover entered";
  ::DeleteObject(dirty);
}

// ---- Screenshots of the fixture folder

TEST_F(filelist_paint_test, screenshots_of_the_fixture_folder_in_each_mode) {
  filelist_run_t run;
  run.place_view(900, 640);
  view_t* view = run.view();
  run.list(fixture_items());
  view->focus_index = 0;
  view->items[2]->selected = 1;
  view->hover_index = 5;
  view->hover_hit = view_t::hit_name;
  const struct {
    view_t::mode_t mode;
    int size;
    const wchar_t* file;
  } shots[] = {{view_t::icon_mode, 128, L"filelist_icon_128.bmp"},
               {view_t::icon_mode, 256, L"filelist_icon_256.bmp"},
               {view_t::list_mode, 0, L"filelist_list.bmp"},
               {view_t::report_mode, 0, L"filelist_report.bmp"}};
  for (const auto& s : shots) {
    if (s.mode == view_t::icon_mode) view->set_thumb_size(s.size);
    else view->set_mode(s.mode);
    if (s.mode == view_t::report_mode)
      for (auto& column : run.pane->column_window->items) column.shown = true;
    run.place_view(900, 640);
    view->hover_index = 5;
    view->hover_hit = view_t::hit_name;
    capture_t shot = paint_view(view);
    ASSERT_GT(shot.width, 0);
    EXPECT_TRUE(shot.save_bmp(get_module_dir() + s.file));
  }
}

// ---- A lost graphics device

// The fixture folder in icon mode with a focused item: pictures, names, highlights and image-list icons.
void show_fixture(filelist_run_t& run) {
  run.place_view(600, 400);
  run.list(fixture_items());
  run.view()->focus_index = 1;
  run.view()->set_thumb_size(128);
  ::RedrawWindow(run.view()->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  for (int i = 0; i < 100 && run.view()->repaint_timer_on; ++i) pump_messages(20);  // the rows settle
  ::RedrawWindow(run.view()->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// The device goes while the view paints, and the view is resized twice before the program gets to its
// message loop again.
void lose_while_painting_and_resizing(lost_device_t& device, view_t* view) {
  device.lose({view->d2d_render_target.get()});
  ::RedrawWindow(view->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_GT(device.failed_draws, 0);
  EXPECT_GT(device.failed_presents, 0);
  RECT client;
  ::GetClientRect(view->hwnd(), &client);
  ::SendMessageW(view->hwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right / 2, client.bottom / 2));
  ::SendMessageW(view->hwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  EXPECT_EQ(device.failed_resizes, 2);
}

// The program's own path under Wine: each frame is copied into the view through GDI, so the screen
// shows it.
TEST_F(filelist_paint_test, after_a_lost_device_the_view_shows_its_items_again_and_a_resize_is_no_failure) {
  filelist_run_t run;
  view_t* view = run.view();
  show_fixture(run);
  const capture_t before = capture_window(view->hwnd());
  ASSERT_GT(before.lit_pixels(), 10000) << "the view shows the fixture";

  lost_device_t device;
  lose_while_painting_and_resizing(device, view);
  EXPECT_EQ(capture_window(view->hwnd()).lit_pixels(), 0) << "the lost device left the view blank";
  EXPECT_TRUE(device.wait_until_restored([&] { return capture_window(view->hwnd()).pixels_apart(before) == 0; }))
      << capture_window(view->hwnd()).pixels_apart(before) << " pixels differ from the view before the loss";

  // The view's swap chain is a new one, and it takes the next size.
  run.place_view(500, 300);
  RECT client;
  ::GetClientRect(view->hwnd(), &client);
  DXGI_SWAP_CHAIN_DESC desc = {};
  ASSERT_TRUE(SUCCEEDED(view->swap_chain->GetDesc(&desc)));
  EXPECT_EQ(desc.BufferDesc.Width, UINT(client.right));
  EXPECT_EQ(desc.BufferDesc.Height, UINT(client.bottom));
  ::RedrawWindow(view->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_GT(capture_window(view->hwnd()).lit_pixels(), 10000);
}

// The path Windows takes, forced under Wine, where what the swap chain presents does not reach the
// screen: the frame is read from the back buffer, and the new swap chain is seen presenting.
TEST_F(filelist_paint_test, on_the_windows_path_a_lost_device_gives_the_view_a_new_swap_chain_showing_its_items) {
  present_spy_t spy;
  filelist_run_t run;
  view_t* view = run.view();
  show_fixture(run);
  const capture_t before = paint_view(view);
  ASSERT_GT(before.lit_pixels(), 10000);

  lost_device_t device;
  const size_t seen = spy.calls_for(view->hwnd()).size();
  lose_while_painting_and_resizing(device, view);
  EXPECT_TRUE(device.wait_until_restored([&] { return spy.presented_since(view->hwnd(), seen); }))
      << "no frame presented after the loss";
  const std::vector<present_call_t> calls = spy.calls_for(view->hwnd(), seen);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].call, "CreateSwapChain");
  EXPECT_EQ(calls[1].call, "MakeWindowAssociation");
  for (const present_call_t& c : calls) EXPECT_TRUE(SUCCEEDED(c.result)) << c.call;
  EXPECT_EQ(paint_view(view).pixels_apart(before), 0);

  const size_t restored = spy.calls_for(view->hwnd()).size();
  run.place_view(500, 300);
  const std::vector<present_call_t> after = spy.calls_for(view->hwnd(), restored);
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after[0].call, "ResizeBuffers");
  EXPECT_TRUE(SUCCEEDED(after[0].result));
}

// ---- Loader stores racing paints

TEST_F(filelist_paint_test, thumbnails_replaced_by_a_loader_while_the_view_paints_stay_whole) {
  filelist_run_t run;
  run.place_view(720, 600);
  view_t* view = run.view();
  view->set_thumb_size(128);
  std::vector<item_t*> items;
  for (int i = 0; i < 8; ++i) {
    items.push_back(make_item(L"picture " + std::to_wstring(i)));
    give_thumb(items.back(), 256, 256, all_red);
  }
  run.list(items);
  std::atomic<bool> stop{false};
  std::thread loader([&] {
    // As the thumbnail loader stores: under the view lock the old bitmap goes and a new one takes its
    // place, red and blue in turns.
    for (int round = 0; !stop; ++round) {
      const uint32_t colour = round % 2 ? opaque_blue : opaque_red;
      for (item_t* it : items) {
        mmf_resource_t fresh = make_thumb(256, 256, [&](int, int) { return colour; });
        lock_t hold(view->lock);
        it->thumb.release();
        it->thumb = fresh;
        it->thumb_loaded_size = 256;
      }
    }
  });
  // Each texture must show one whole picture: its top and bottom of one colour, red or blue.
  int wrong = 0;
  for (int k = 0; k < 150; ++k) {
    for (item_t* it : items) it->thumb_srv_size = 0;  // every paint makes the textures again
    capture_t shot = paint_view(view);
    const int Ht = static_cast<int>(view->icon_heights[0].current), M = view->margin, P = view->spacing;
    for (int c = 0; c < view->get_w_count() && c < 8; ++c) {
      const int x = view->get_icon_xoff(c) + M + P + 64;
      const uint32_t top = shot.at(x, M + P + 3), bottom = shot.at(x, M + P + Ht - 4);
      const bool whole = top == bottom && (is_red(top) || (blue(top) > 240 && red(top) < 16));
      wrong += !whole;
    }
  }
  stop = true;
  loader.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace g_t::test
