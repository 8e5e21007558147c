// The player's tool strip: its controls, layout, painting and slider messages. UI thread; requests to
// the playback process run as async operations on fibers of the UI thread.
#include "player/pane/player_tool_window.h"

#include <cwchar>

#include "core/async/a_sync.h"
#include "core/base/trace.h"
#include "core/settings/config_params.h"
#include "player/pane/player_tool_mappings.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"
#include "ui/device/draw.h"
#include "ui/device/dx11.h"
#include "ui/device/language.h"

namespace g_t {

namespace {

// Runs the player's tool strip in two directions. Slider messages reach on_message and become
// on_position or on_volume, which send asynchronous requests to the process; on_volume also stores
// the value for the selected outputs. In the other direction update_ui copies the process's state
// into buttons, sliders and stored settings, or shows the selected output's stored values when
// there is no process. calc_height and layout use the same width test and have to change together,
// since the pane reserves the height that layout fills.
const wchar_t* text_of(const wchar_t* key) { return language_t::inst()->get_text(key); }

// The first selected output, or null when none is; on_volume, by contrast, writes to each selected
// one.
player_audio_output_t* selected_output(player_view_t* view) {
  for (const auto& o : view->outputs)
    if (o->selected) return o.get();
  return nullptr;
}

// Sends one request to the current process in an operation of its own, holding a reference meanwhile.
template <class Request>
void send_async(player_view_t::process_t* p, Request request) {
  // Having no process is normal: the sliders then change only the stored values.
  if (!p) return;
  // Taken here and not inside the operation, so the process stays alive even if the lambda starts
  // later.
  p->add_ref();
  a_sync(1, false) << [p, request] {
    process_ref_t hold(p);
    request(p);
  };
}

}  // namespace

player_tool_window_t::player_tool_window_t(player_window_t* pw) : pw(pw) {
  TRACE_ENTER();
  wid = window_index_of(pw->mw);
  dpi = pw->mw->get_dpi();
  create_child(L"player_tool_window_t", pw->hwnd());
  dx11_t* dx = dx11_t::inst();
  toolbar1 = std::make_unique<toolbar_t>(pw->mw, handle.get());
  toolbar1->set_image(dx->d2d_img16_bmp.get(), dx->d2d_img16_g_bmp.get());
  // Each row holds a text, a command number and an image index. update_ui finds rows by number and
  // changes their image or state.
  toolbar1->items = {
      {text_of(L"再生/一時停止"), 3004, 19},
      {L"", -1, -1},
      {text_of(L"前へ"), 3005, 21},
      {text_of(L"停止"), 3006, 23},
      {text_of(L"次へ"), 3007, 22},
      {L"", -1, -1},
      {text_of(L"フルスクリーン"), 3008, 16},
  };
  toolbar2 = std::make_unique<toolbar_t>(pw->mw, handle.get());
  toolbar2->set_image(dx->d2d_img16_bmp.get(), dx->d2d_img16_g_bmp.get());
  toolbar2->items = {{text_of(L"ミュート"), 3009, 24}};

  trackbar = std::make_unique<trackbar_t>(pw->mw, handle.get());
  trackbar->tip_msg = player_position_tip_message;
  trackbar->pos_msg = player_position_message;
  // A single step is the idle state, which update_ui restores whenever nothing plays.
  trackbar->set_size(1);
  trackbar->set_pos(0, true, false);
  volume = std::make_unique<trackbar_t>(pw->mw, handle.get());
  volume->tip_msg = player_volume_tip_message;
  volume->pos_msg = player_volume_message;
  volume->rclick_msg = player_volume_rclick_message;
  volume->wheel_inverted = true;
  // 101 steps make the positions 0 to 100, the range the volume mappings work with.
  volume->set_size(101);
  volume->set_pos(100, true, false);
  pre_volume = std::make_unique<trackbar_t>(pw->mw, handle.get());
  pre_volume->tip_msg = player_pre_volume_tip_message;
  pre_volume->pos_msg = player_pre_volume_message;
  pre_volume->wheel_inverted = true;
  pre_volume->set_size(101);
  pre_volume->set_pos(0, true, false);

  soft_vol_popup = std::make_unique<popupmenu_t>(handle.get(), pw->mw);
  soft_vol_popup->set_image(dx->d2d_img16_bmp.get(), dx->d2d_img16_g_bmp.get());
  // The order matters: update_ui marks the hardware row as index 0 and the software row as index
  // 1.
  soft_vol_popup->items.push_back({text_of(L"ハードボリューム"), L"", 3014});
  soft_vol_popup->items.push_back({text_of(L"ソフトボリューム"), L"", 3015});
  soft_vol_popup->update();
  slider_width = scale(100);
  for (HWND part : {toolbar1->hwnd(), toolbar2->hwnd(), trackbar->hwnd(), volume->hwnd(), pre_volume->hwnd()})
    ::ShowWindow(part, SW_SHOW);
}

// The parts were created on this strip's window, so they are released before destroy() is called
// for it.
player_tool_window_t::~player_tool_window_t() {
  toolbar1.reset();
  toolbar2.reset();
  trackbar.reset();
  volume.reset();
  pre_volume.reset();
  soft_vol_popup.reset();
  destroy();
}

// The pointer refers into the toolbar's own list and is good only until that list changes.
// update_ui uses the result without a null check, so 3004, 3008 and 3009 must stay in the lists.
toolbar_t::item_t* player_tool_window_t::get_tl_item(int id) {
  for (toolbar_t* bar : {toolbar1.get(), toolbar2.get()})
    for (auto& item : bar->items)
      if (item.id == id) return &item;
  return nullptr;
}

// With toolbars 150 and 30 wide and sliders of 100, the limit is 380: a width of 380 gives two
// rows, 379 gives three.
int player_tool_window_t::calc_height(int width) const {
  const SIZE one = toolbar1->calc_size(), two = toolbar2->calc_size();
  return width < one.cx + 2 * slider_width + two.cx ? 3 * one.cy : 2 * one.cy;
}

void player_tool_window_t::reset() {
  toolbar1->reset();
  toolbar2->reset();
  soft_vol_popup->reset();
  update_ui();
}

void player_tool_window_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  // Computed after the base class has taken the new DPI. The layout comes last because it reads
  // this width and the toolbars' new sizes.
  slider_width = scale(100);
  toolbar1->change_dpi(new_dpi);
  toolbar2->change_dpi(new_dpi);
  trackbar->change_dpi(new_dpi);
  volume->change_dpi(new_dpi);
  pre_volume->change_dpi(new_dpi);
  soft_vol_popup->change_dpi(new_dpi);
  layout();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void player_tool_window_t::update_ui() {
  player_view_t* view = pw->view.get();
  player_view_t::process_t* p = view->process;
  // While busy_count is not zero the strip stays as it is, and none of the process's values reach
  // the sliders or the stored settings.
  if (p && p->busy_count != 0) return;
  player_audio_output_t* out = selected_output(view);
  config_params_t* c = config_params_t::inst();

  get_tl_item(3004)->image = p && p->state == 2 ? 20 : 19;
  get_tl_item(3008)->state = pw->mw->get_layout() == 5 ? 1 : 0;
  // Here the process's mute replaces the stored one. It has to happen before `muted` is read
  // below, or the button would show the old state.
  if (p && p->is_wasapi_e && out) {
    out->mute = p->mute ? 1 : 0;
    c->set_mute(out->name.c_str(), out->mute != 0);
  }
  toolbar_t::item_t* mute = get_tl_item(3009);
  const bool muted = out && out->mute;
  mute->image = muted ? 25 : 24;
  mute->state = muted ? 1 : 0;
  const bool soft = out && out->is_soft_volume;
  soft_vol_popup->items[0].state = soft ? 0 : 1;
  soft_vol_popup->items[1].state = soft ? 1 : 0;

  if (!p && out) {
    volume->set_pos(pos_of_volume(out->volume), true, false);
    pre_volume->set_pos(pos_of_pre_volume(out->pre_volume), true, false);
    view->pre_volume = limit_pre_volume(out->pre_volume);
  }
  if (p) {
    trackbar->set_size(static_cast<int>(p->duration));
    trackbar->set_pos(static_cast<int>(p->position), false, false);
    // Limited once, so that the slider, the view and the stored outputs all get the same value.
    const int g = limit_pre_volume(p->pre_volume);
    pre_volume->set_pos(pos_of_pre_volume(g), false, false);
    view->pre_volume = g;
    for (const auto& o : view->outputs)
      if (o->selected) {
        o->pre_volume = g;
        c->set_pre_volume(o->name.c_str(), g);
      }
    const int v = p->volume;
    // A volume of 1 lies outside the -10000 to 0 that volume_of_pos yields and is passed over.
    // While muted, the slider and the stored volume keep their last values.
    if (v != 1 && !muted) {
      // With is_wasapi_e and no software volume, the slider still follows the process but the
      // value is not stored for the output.
      if (!p->is_wasapi_e || soft) {
        if (out) {
          out->volume = v;
          c->set_volume(out->name.c_str(), v);
        }
      }
      volume->set_pos(pos_of_volume(v), false, false);
    }
  }
  // Comes after the block above on purpose: in state 0 it replaces the duration and position just
  // set there.
  if (!p || p->state == 0) {
    trackbar->set_size(1);
    trackbar->set_pos(0, true, false);
  }
  ::InvalidateRect(toolbar1->hwnd(), nullptr, FALSE);
  ::InvalidateRect(toolbar2->hwnd(), nullptr, FALSE);
}

// The right-hand group is placed from the right edge: for a width of 400, a slider of 100 and a
// second toolbar of 30, volume starts at 300, the mute bar at 270 and pre-volume at 170. In a
// narrow strip the group moves down one row, and the position slider always takes the full row
// below it.
void player_tool_window_t::layout() {
  RECT client;
  ::GetClientRect(handle.get(), &client);
  const SIZE one = toolbar1->calc_size(), two = toolbar2->calc_size();
  const int h = one.cy, w1 = one.cx, w2 = two.cx, s = slider_width, W = client.right;
  const int y = W < w1 + 2 * s + w2 ? h : 0;
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  ::SetWindowPos(toolbar1->hwnd(), nullptr, 0, 0, w1, h, flags);
  ::SetWindowPos(volume->hwnd(), nullptr, W - s, y, s, h, flags);
  ::SetWindowPos(toolbar2->hwnd(), nullptr, W - s - w2, y, w2, h, flags);
  ::SetWindowPos(pre_volume->hwnd(), nullptr, W - s - w2 - s, y, s, h, flags);
  ::SetWindowPos(trackbar->hwnd(), nullptr, 0, y + h, W, h, flags);
}

void player_tool_window_t::paint() {
  const int h = toolbar1->calc_size().cy;
  paint_direct([h](ID2D1RenderTarget* rt, const RECT& client) {
    // Two rows are enough for both layouts, because the position slider covers the whole last row.
    for (int row = 0; row < 2; ++row) {
      const RECT r = {0, row * h, client.right, (row + 1) * h};
      fill_rect(rt, &r, false, color_t::face);
    }
  });
}

void player_tool_window_t::on_position(bool dragging) {
  player_view_t* view = pw->view.get();
  // A new position makes the prepared next item stale, even while the thumb is still moving.
  view->release_preloads();
  // Dragging sends no request; only the final position goes to the process.
  if (!view->process || dragging) return;
  const unsigned position = static_cast<unsigned>(trackbar->pos);
  send_async(view->process, [position](player_view_t::process_t* p) { p->set_position_async(position); });
}

void player_tool_window_t::on_volume(bool pre) {
  player_view_t* view = pw->view.get();
  config_params_t* c = config_params_t::inst();
  // Read once, so the request, the outputs and the settings all get the same number even if the
  // slider moves again.
  const int value = pre ? pre_volume_of_pos(pre_volume->pos) : volume_of_pos(volume->pos);
  send_async(view->process, [value, pre](player_view_t::process_t* p) {
    if (pre)
      p->set_pre_volume_async(value);
    else
      p->set_volume_async(value);
  });
  bool unmuted = false;
  for (const auto& o : view->outputs) {
    if (!o->selected) continue;
    (pre ? o->pre_volume : o->volume) = value;
    // Moving either slider also unmutes. The flag records that an output really was muted, and
    // only then does the process get an unmute request.
    if (o->mute) o->mute = 0, unmuted = true;
    if (pre)
      c->set_pre_volume(o->name.c_str(), value);
    else
      c->set_volume(o->name.c_str(), value);
    c->set_mute(o->name.c_str(), false);
  }
  if (pre) view->pre_volume = value;
  if (unmuted) send_async(view->process, [](player_view_t::process_t* p) { p->set_mute_async(false); });
  update_ui();
}

void player_tool_window_t::on_volume_rclick() {
  player_audio_output_t* out = selected_output(pw->view.get());
  // Only the exclusive-mode output has a choice between the endpoint's volume and our own.
  if (out && !out->is_exclusive()) return;
  POINT at;
  ::GetCursorPos(&at);
  soft_vol_popup->popup(handle.get(), at.x, at.y, handle.get());
}

LRESULT player_tool_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      layout();
      return 0;
    case WM_PAINT:
      paint();
      return 0;
    case WM_COMMAND:
      // Commands are handled by the pane, and its result is returned, so the sender learns whether
      // the command was accepted.
      return ::SendMessageW(pw->hwnd(), message, wparam, lparam);
    case WM_SYSCOMMAND:
      // Returning 0 keeps the screen saver from starting through this window; other system
      // commands get the default handling.
      if (wparam == SC_SCREENSAVE) return 0;
      break;
    case player_position_message:
      on_position(wparam != 0);
      return 0;
    case player_volume_message:
      on_volume(false);
      return 0;
    case player_pre_volume_message:
      on_volume(true);
      return 0;
    case player_volume_tip_message:
    case player_position_tip_message:
    // wparam is the slider position and lparam a buffer that must hold 512 characters. Position
    // 754 on the position slider gives "01:15".
    case player_pre_volume_tip_message: {
      const int pos = static_cast<int>(wparam);
      const std::wstring text = message == player_volume_tip_message ? volume_tip(pos)
                                : message == player_pre_volume_tip_message ? pre_volume_tip(pos)
                                                                          : format_time(static_cast<unsigned>(pos));
      wcsncpy(reinterpret_cast<wchar_t*>(lparam), text.c_str(), 511);
      // wcsncpy adds no terminator when the text fills the count, so the last character is set by
      // hand.
      reinterpret_cast<wchar_t*>(lparam)[511] = 0;
      return 0;
    }
    case player_volume_rclick_message:
      on_volume_rclick();
      return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
