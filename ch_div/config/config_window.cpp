// The channel divider's settings window: building, page switch, layout, the ways out. UI thread.
#include "ch_div/config/config_window.h"

#include <algorithm>

#include "ch_div/config/config_pain_audio_auto_input_mute.h"
#include "ch_div/config/config_pain_audio_input.h"
#include "ch_div/config/config_pain_audio_output_buffer.h"
#include "ch_div/settings/config_params.h"
#include "ch_div/window/main_window.h"
#include "core/base/trace.h"
#include "core/clients/moving_hatch.h"
#include "settings/config_pain_audio.h"
#include "settings/config_pain_ch_div_profile.h"
#include "settings/config_pain_dpi.h"
#include "settings/config_pain_font.h"
#include "settings/config_pain_transparent.h"
#include "ui/device/dpi.h"
#include "ui/device/language.h"
#include "ui/device/step.h"
#include "ui/widgets/window.h"

namespace g_t {

const wchar_t* const config_page_labels[config_window_t::page_count] = {
    L"フォント",
    L"DPI",
    L"半透明効果",
    L"オーディオ入力",
    L"オーディオ入力の自動ミュート",
    L"オーディオ出力",
    L"オーディオ出力のバッファサイズ",
    L"チャンネルディバイダー",
};

namespace {

config_window_t* g_config_window = nullptr;

constexpr int ok_id = 1;

}  // namespace

config_window_t* config_window_t::current() { return g_config_window; }

void config_window_t::open(main_window_t* mw) {
  if (!g_config_window) {
    new config_window_t(mw);  // deletes itself when it closes
    return;
  }
  HWND window = g_config_window->hwnd();
  if (::IsIconic(window))
    ::ShowWindow(window, SW_SHOWNORMAL);
  else
    ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

POINT config_window_t::placed_on(const RECT& owner) {
  // A main window near the screen's top-left corner would put the caption out of reach.
  return {std::max(0L, owner.left + (owner.right - owner.left - width) / 2),
          std::max(0L, owner.top + (owner.bottom - owner.top - height) / 2)};
}

config_window_t::config_window_t(main_window_t* owner) : mw(owner) {
  TRACE_ENTER();
  window_class_t options;
  options.proc = dpi_t::top_level_def_window_proc;
  options.background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  options.listed = false;
  toolkit_window_t::register_class(L"config_window_t", options);
  TRACE_AS(handle.reset(::CreateWindowExW(0, L"config_window_t", L"config", WS_OVERLAPPEDWINDOW, 0, 0, 16, 16,
                                          nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr)),
           "handle.reset( ::CreateWindowEx( 0, L\"config_window_t\", L\"config\", WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, "
           "nullptr, nullptr, ::GetModuleHandle( nullptr ), nullptr ) )");
  g_config_window = this;

  font.set(18, 0, nullptr);
  tree = ::CreateWindowExW(0, WC_TREEVIEWW, L"",
                           WS_CHILD | WS_BORDER | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                               TVS_SHOWSELALWAYS,
                           0, 0, 16, 16, handle.get(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
  TRACE_AS(tree, "tree = ::CreateWindowEx( 0, WC_TREEVIEW, ... )");
  build_tree();
  ::SendMessageW(tree, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);

  create_panes(owner);

  RECT owner_rect = {};
  ::GetWindowRect(mw->get_handle(), &owner_rect);
  POINT at = placed_on(owner_rect);
  ::SetWindowPos(handle.get(), nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

  ok_button = ::CreateWindowExW(0, L"BUTTON", L"OK", WS_VISIBLE | WS_CHILD, 0, 0, 16, 16, handle.get(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(ok_id)), ::GetModuleHandleW(nullptr),
                                nullptr);
  TRACE_AS(ok_button, "ok_button = ::CreateWindowEx( 0, L\"BUTTON\", L\"OK\", ... )");
  ::SendMessageW(ok_button, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  RECT client;
  ::GetClientRect(handle.get(), &client);
  layout(client.right, client.bottom);

  ::SetWindowSubclass(handle.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  ::ShowWindow(handle.get(), SW_SHOW);
  moving_hatch_t::inst()->attach(handle.get());
}

config_window_t::~config_window_t() {
  TRACE_ENTER();
  moving_hatch_t::inst()->detach(handle.get());
  commit_all();
  ::RemoveWindowSubclass(handle.get(), subclass_proc, 1);
  if (g_config_window == this) g_config_window = nullptr;
  panes.clear();
  config_params_t::inst()->write();
  pane_windows.clear();
  handle.reset();  // the OK button and the tree go with it
}

void config_window_t::commit_all() {
  for (HWND pane : pane_windows) ::SendMessageW(pane, pane_commit_message, 0, 0);
}

void config_window_t::build_tree() {
  const language_t* texts = language_t::inst();
  for (int p = 0; p < page_count; ++p) {
    const wchar_t* label = config_page_labels[p];
    if (wcscmp(label, L"DPI") != 0) label = texts->get_text(label);
    page_items[p] = append_tree_item(tree, TVI_ROOT, label);
  }
}

void config_window_t::create_panes(main_window_t* owner) {
  HWND parent = handle.get();
  panes.push_back(std::make_unique<config_pain_font_t>(owner, parent));
  panes.push_back(std::make_unique<config_pain_dpi_t>(owner, this));
  panes.push_back(std::make_unique<config_pain_transparent_t>(owner, this));
  panes.push_back(std::make_unique<config_pain_audio_input_t>(owner, this));
  panes.push_back(std::make_unique<config_pain_audio_auto_input_mute_t>(owner, this));
  panes.push_back(std::make_unique<config_pain_audio_t>(owner, parent));
  panes.push_back(std::make_unique<config_pain_audio_output_buffer_t>(owner, this));
  panes.push_back(std::make_unique<config_pain_ch_div_profile_t>(owner, this));
  for (int p = 0; p < page_count; ++p) {
    page_pane[p] = p;
    pane_windows.push_back(panes[p]->hwnd());
  }
}

void config_window_t::commit_visible_and_hide() {
  for (HWND pane : pane_windows) {
    if (::IsWindowVisible(pane)) ::SendMessageW(pane, pane_commit_message, 0, 0);
    ::ShowWindow(pane, SW_HIDE);
  }
}

void config_window_t::show_page(HTREEITEM item) {
  for (int p = 0; p < page_count; ++p)
    if (page_items[p] == item) ::ShowWindow(pane_windows[page_pane[p]], SW_SHOW);
}

void config_window_t::layout(int w, int h) {
  ::MoveWindow(tree, 0, 0, tree_width, h, TRUE);
  ::MoveWindow(ok_button, w - 116, h - 40, 100, 24, TRUE);
  for (HWND pane : pane_windows) ::MoveWindow(pane, tree_width, 0, w - tree_width, h - 56, TRUE);
}

LRESULT config_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lparam);
      if (header->code != TVN_SELCHANGEDW) break;
      commit_visible_and_hide();
      show_page(reinterpret_cast<NMTREEVIEWW*>(lparam)->itemNew.hItem);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) != ok_id) break;
      [[fallthrough]];
    case WM_CLOSE:
      commit_visible_and_hide();
      delete this;  // nothing of the object may be touched from here on
      return 0;
    case WM_SIZE:
      layout(LOWORD(lparam), HIWORD(lparam));
      break;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    case WM_NCLBUTTONDOWN:
    case WM_APP + 1234:
    case WM_APP + 1235:
      if (moving_hatch_t::inst()->on_caption_message(handle.get(), message, wparam)) return 0;
      break;
  }
  return ::DefSubclassProc(handle.get(), message, wparam, lparam);
}

LRESULT CALLBACK config_window_t::subclass_proc(HWND, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                                DWORD_PTR self) {
  return reinterpret_cast<config_window_t*>(self)->on_message(message, wparam, lparam);
}

}  // namespace g_t
