// The channel divider's settings window: its page list, its panes and writing its settings. UI thread.
#include "ch_div/config/config_window.h"

#include <algorithm>

#include "ch_div/config/config_pain_audio_auto_input_mute.h"
#include "ch_div/config/config_pain_audio_input.h"
#include "ch_div/config/config_pain_audio_output_buffer.h"
#include "ch_div/settings/config_params.h"
#include "ch_div/window/main_window.h"
#include "core/base/trace.h"
#include "settings/player/config_pain_audio.h"
#include "settings/profiles/config_pain_ch_div_profile.h"
#include "settings/general/config_pain_dpi.h"
#include "settings/general/config_pain_font.h"
#include "settings/general/config_pain_transparent.h"
#include "ui/device/language.h"

namespace g_t {

// Builds the settings window, keeps track of the one that is open and writes the settings when it
// is destroyed. A page is known by its index: the label here, the tree item and the pane at the
// same position belong together, so the order of this table and the order in which the panes are
// created must agree. Opening goes through a shared pointer that the constructor sets and the
// destructor clears, which is how a second request finds the existing window.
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

}  // namespace

config_window_t* config_window_t::current() { return g_config_window; }

void config_window_t::open(main_window_t* mw) {
  if (!g_config_window) {
    new config_window_t(mw);  // deletes itself when it closes
    return;
  }
  // A minimised window is restored; otherwise it is raised to the top with its position and size
  // unchanged.
  HWND window = g_config_window->hwnd();
  if (::IsIconic(window))
    ::ShowWindow(window, SW_SHOWNORMAL);
  else
    ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// An owner narrower than this window gives a negative offset: with left 10, an owner width of 400
// and a window width of 600, the sum is 10 - 100 = -90, which is raised to 0.
POINT config_window_t::placed_on(const RECT& owner) {
  // A main window near the screen's top-left corner would put the caption out of reach.
  return {std::max(0L, owner.left + (owner.right - owner.left - width) / 2),
          std::max(0L, owner.top + (owner.bottom - owner.top - height) / 2)};
}

// The frame comes first because the panes need its window handle as parent. The window is
// registered before the panes are built, so current() already finds it during their construction,
// and it is shown last, once it is filled.
config_window_t::config_window_t(main_window_t* owner) : config_frame_t(page_count), mw(owner) {
  TRACE_ENTER();
  create_frame(nullptr);
  g_config_window = this;
  build_tree();
  create_panes(owner);
  RECT owner_rect = {};
  ::GetWindowRect(mw->get_handle(), &owner_rect);
  show_frame(placed_on(owner_rect));
}

config_window_t::~config_window_t() {
  TRACE_ENTER();
  close_frame();
  // Cleared before the panes are destroyed, so current() no longer returns a window whose panes
  // are going away.
  if (g_config_window == this) g_config_window = nullptr;
  panes.clear();
  // Written after the panes are gone, so that whatever they stored up to their end is included.
  config_params_t::inst()->write();
  pane_windows.clear();
  handle.reset();  // the OK button and the tree go with it
}

void config_window_t::build_tree() {
  const language_t* texts = language_t::inst();
  for (int p = 0; p < page_count; ++p) {
    const wchar_t* label = config_page_labels[p];
    if (wcscmp(label, L"DPI") != 0) label = texts->get_text(label);
    page_items[p] = append_tree_item(tree, TVI_ROOT, label);
  }
}

// The order must follow the label table: index 1 is "DPI" and its pane, and index 7 is the profile
// page that profile_page names. A new page needs a label, a higher page_count and a pane at the
// same position.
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
  // Pages and panes map one to one, and the loop reads page_count panes, so that many must have
  // been added above.
  for (int p = 0; p < page_count; ++p) {
    page_pane[p] = p;
    pane_windows.push_back(panes[p]->hwnd());
  }
}

}  // namespace g_t
