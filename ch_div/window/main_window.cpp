// The channel divider's main window: its one object, construction of the window, its controls and menus,
// and destruction in the order that leaves the devices as the user found them. UI thread.
#include "ch_div/window/main_window.h"

#include <commctrl.h>
#include <shlobj.h>

#include "ch_div/window/menu_items.h"
#include "core/base/ol_windows.h"
#include "core/base/thread_record.h"
#include "core/base/trace.h"
#include "core/clients/moving_hatch.h"
#include "resources/resource_ids.h"
#include "ui/device/dpi.h"
#include "ui/device/dx11.h"
#include "ui/device/language.h"
#include "ui/widgets/glow/shadow_window.h"
#include "ui/widgets/glow/tooltips.h"

namespace g_t {

namespace {

const wchar_t* text_of(const wchar_t* key) { return language_t::inst()->get_text(key); }

popupmenu_t::item_t menu_row(const wchar_t* text, int id, popupmenu_t* sub = nullptr) {
  popupmenu_t::item_t item;
  item.text = text;
  item.id = id;
  item.sub = sub;
  return item;
}

// The id -1 lies outside the command ids, which start at 0.
popupmenu_t::item_t separator() { return menu_row(L"", -1); }

}  // namespace

main_window_t* main_window_t::inst() {
  // The settings are constructed before the window is, so at process exit they are destroyed after
  // it and the destructor can still use params_.
  static main_window_t window(*config_params_t::inst());
  return &window;
}

// The steps build on each other: the controls and menus need the window handle, the menus must be
// filled before an entry can be checked, and the checks must stand before update_ui() works with
// the current input and profile.
main_window_t::main_window_t(config_params_t& params) : params_(params) {
  TRACE_ENTER();
  make_engine = [](HWND window, const ch_div_params_t& profile, const wchar_t* input) {
    return std::make_unique<ch_div_t>(window, profile, input);
  };
  // The handle is read when a message is shown, so this can be set before the window exists.
  show_message = [this](const wchar_t* text, const wchar_t* caption) {
    ::MessageBoxW(handle, text, caption, MB_OK);
  };
  create_window();
  dx11_t::inst();
  // The glows of the window's controls are pooled; built now, the pool outlives the window at process exit.
  shadow_window_t::sw_list();
  create_controls();
  create_menus();
  tooltips_t::set_topmost(params_.topmost != 0);
  update_input_menu();
  update_output_menu();
  // The stored names become check marks, and the current profile and input are read from those
  // marks from here on. Both lists have to be filled first, by the two updates above.
  check_text_or_first(output_menu->items, params_.player_audio_output);
  check_text_or_first(input_menu->items, params_.player_audio_input);
  update_ui();
  // With no suggested rectangle the monitor's DPI is read from the window, so the 0 is only a
  // filler.
  change_dpi(params_.dpi, 0, nullptr);
  watch_profile_folder();
  if (params_.topmost)
    ::SetWindowPos(handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  ol_windows_t::inst()->attach(handle);
  moving_hatch_t::inst()->attach(handle);
  ::SetTimer(handle, overlay_timer, 1000, nullptr);
  ::ShowWindow(handle, SW_SHOW);
  // The settings reach the window when the profile folder changes.
  params_.hooks.update_output_menu = [this] { update_output_menu(); };
  params_.hooks.update_ch_div_params = [this](ch_div_params_t* profile) { update_ch_div_params(profile); };
}

void main_window_t::create_window() {
  WNDCLASSW wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  // The class procedure is the shared one. This window's own handling is added below as a subclass
  // that carries this, so messages sent during CreateWindowExW do not reach it yet.
  wc.lpfnWndProc = dpi_t::top_level_def_window_proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(IDI_CH_DIV_PROGRAM));
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = class_name;
  ::RegisterClassW(&wc);
  // The size asked for is that of the client area. AdjustWindowRect moves left and top below zero
  // to make room for the frame, which is why the outer width is right - left and not right alone.
  RECT r = {0, 0, 1024, 600};
  ::AdjustWindowRect(&r, window_style, FALSE);
  handle = ::CreateWindowExW(0, class_name, title, window_style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                             r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
  TRACE(handle);
  ::SetWindowSubclass(handle, subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void main_window_t::create_controls() {
  dx11_t* dx = dx11_t::inst();
  main_strip = std::make_unique<toolbar_t>(this, handle);
  main_strip->set_image(dx->d2d_img16_bmp.get(), dx->d2d_img16_g_bmp.get());
  // The order is fixed: input_mute_button() and play_button() take entries 2 and 3 by index, and
  // the separator counts as entry 1. A new entry before them means changing those accessors.
  main_strip->items = {
      {text_of(L"メニュー"), cmd_menu, 35, 0},
      {L"", -1, -1, 0},
      {text_of(L"入力をミュート"), cmd_input_mute, 24, -1},
      {text_of(L"プレイ"), cmd_play, 19, 0},
  };
  mute_strip = std::make_unique<toolbar_t>(this, handle);
  mute_strip->set_image(dx->d2d_img16_bmp.get(), dx->d2d_img16_g_bmp.get());
  mute_strip->items = {{text_of(L"ミュート"), cmd_mute, 24, 0}};

  volume_slider = std::make_unique<percent_trackbar_t>(this, handle);
  volume_slider->wheel_inverted = true;
  volume_slider->set_size(101);
  // The sliders report to the window by message, and each has its own numbers so that the handler
  // can tell volume from gain.
  volume_slider->tip_msg = volume_tip_message;
  volume_slider->pos_msg = volume_message;
  // Nothing is stored yet: the output menu does not exist.
  volume_slider->set_pos(100, false, true);
  // Only the volume slider gets a right-click message; it belongs to the choice between hard and
  // soft volume.
  volume_slider->rclick_msg = volume_mode_message;
  gain_slider = std::make_unique<percent_trackbar_t>(this, handle);
  gain_slider->wheel_inverted = true;
  gain_slider->set_size(101);
  gain_slider->tip_msg = gain_tip_message;
  gain_slider->pos_msg = gain_message;
  gain_slider->set_pos(0, false, true);
}

void main_window_t::create_menus() {
  volume_mode_menu = std::make_unique<popupmenu_t>(handle, this);
  volume_mode_menu->items = {menu_row(text_of(L"ハードボリューム"), cmd_hard_volume),
                             menu_row(text_of(L"ソフトボリューム"), cmd_soft_volume)};
  volume_mode_menu->update();

  // The submenus open with the main menu's window as their owner.
  main_menu = std::make_unique<popupmenu_t>(handle, this);
  // The input and output menus start empty; the constructor fills them through update_input_menu()
  // and update_output_menu() once all menus exist. The language menu is filled here.
  input_menu = new popupmenu_t(nullptr, this);
  input_menu->update();
  output_menu = new popupmenu_t(nullptr, this);
  output_menu->update();
  language_menu = new popupmenu_t(nullptr, this);
  language_menu->items = language_menu_items(language_t::inst()->languages(), params_.lang);
  language_menu->update();

  // The rows take over the three submenus, so the raw pointers kept in the members must not be
  // deleted. The "languages" row skips the text table and reads the same in each language.
  main_menu->items = {
      menu_row(text_of(L"設定"), cmd_settings),
      menu_row(text_of(L"常に手前に表示"), cmd_topmost),
      separator(),
      menu_row(text_of(L"入力"), cmd_input, input_menu),
      menu_row(text_of(L"出力"), cmd_output, output_menu),
      separator(),
      menu_row(text_of(L"バージョン情報"), cmd_version),
      menu_row(L"languages", submenu_only_id, language_menu),
      separator(),
      menu_row(text_of(L"終了"), cmd_exit),
  };
  // The setting is a plain number from the file, so it is reduced to 0 or 1: a stored 2 also shows
  // as checked.
  main_menu->get_item(cmd_topmost)->state = params_.topmost ? 1 : 0;
  main_menu->update();
}

main_window_t::~main_window_t() {
  TRACE_ENTER();
  // The settings outlive the window and these hooks hold this. Once they are empty, a later folder
  // change skips them instead of calling into a destroyed window.
  params_.hooks.update_output_menu = nullptr;
  params_.hooks.update_ch_div_params = nullptr;
  moving_hatch_t::inst()->detach(handle);
  // A loopback endpoint muted for playing is given its sound back.
  if (engine && is_loopback_input()) {
    // This has to come before the menus and the engine go: the input's kind is read from the
    // checked menu entry, and the endpoint's volume is reached through the engine.
    show_mute(input_mute_button(), false);
    // The engine may have no volume control for its input, hence the test.
    if (engine->input_dev_volume) engine->input_dev_volume->SetMute(FALSE, nullptr);
    update_ui();
  }
  if (notification_id) ::SHChangeNotifyDeregister(notification_id);
  ol_windows_t::inst()->detach(handle);
  ::RemoveWindowSubclass(handle, subclass_proc, 1);
  // The subclass is already removed, so messages sent while the controls come down no longer reach
  // this object through subclass_proc. The controls go while their parent window still exists.
  main_strip.reset();
  mute_strip.reset();
  gain_slider.reset();
  volume_slider.reset();
  volume_mode_menu.reset();
  // The submenus go with the main menu, so the plain pointers are cleared first and none is left
  // pointing at a freed menu.
  input_menu = output_menu = language_menu = nullptr;
  main_menu.reset();
  // Joins the streaming threads before the devices go.
  engine.reset();
  // The glow pool lives on after this window, so the window's own glows are removed by hand,
  // before the handle is destroyed.
  shadow_window_t::destroy_all(this);
  ::DestroyWindow(handle);
}

}  // namespace g_t
