// The output buffer page. UI thread.
#include "ch_div/config/config_pain_audio_output_buffer.h"

#include <cstdint>

#include "ch_div/config/config_window.h"

namespace g_t {

namespace {

// Edits the two output buffer lengths, one number field for each output interface. Both fields
// share this id, so a command from either one stores both values, as does the commit message. The
// id differs from the labels' 0, which keeps the two kinds of control apart.
constexpr int field_id = 1;

}  // namespace

config_pain_audio_output_buffer_t::config_pain_audio_output_buffer_t(main_window_base_t* mw, config_window_t* window)
    : config_pane_t(mw, window->hwnd(), L"config_pain_audio_output_buffer_t"), window(window) {
  font.set(18, 0, nullptr);
  // The labels name the interfaces and are not looked up.
  wasapi_buf_size_static = create_control(L"STATIC", L"wasapi:", WS_CHILD | WS_VISIBLE, 0,
                                          "wasapi_buf_size_static = ::CreateWindowEx( 0, L\"STATIC\", L\"wasapi:\", ... )");
  ::SendMessageW(wasapi_buf_size_static, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  wasapi_buf_size = make_field(pane_settings()->player_audio_wasapi_buffer_size);
  dsound_buf_size_static =
      create_control(L"STATIC", L"direct sound:", WS_CHILD | WS_VISIBLE, 0,
                     "dsound_buf_size_static = ::CreateWindowEx( 0, L\"STATIC\", L\"direct sound:\", ... )");
  ::SendMessageW(dsound_buf_size_static, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  dsound_buf_size = make_field(pane_settings()->player_audio_dsound_buffer_size);
}

// The fields are created on the pane's window, so they are released while it still exists. The
// font is a member and goes after this body, when the labels that use it are already destroyed.
config_pain_audio_output_buffer_t::~config_pain_audio_output_buffer_t() {
  wasapi_buf_size.reset();
  dsound_buf_size.reset();
  destroy_window();
}

std::unique_ptr<dragging_input_t> config_pain_audio_output_buffer_t::make_field(int64_t value) {
  // The position and size are placeholders; WM_SIZE moves the field to its row.
  auto field = std::make_unique<dragging_input_t>(mw, handle.get(), 0, 0, 16, 16);
  // The bounds must be set before the value, because the value is fitted to them. With bounds of
  // 100 and 5000, a stored 20 shows as 100, and the next commit writes 100 back to the settings.
  field->max = max_buffer_ms;
  field->min = min_buffer_ms;
  field->set_value(value);  // a stored value out of range shows as the nearer bound
  field->id = field_id;
  return field;
}

// Stores both fields whichever one changed. The fields work in 64 bits, but the upper bound of
// 5000 fits easily in the settings' 32 bits.
void config_pain_audio_output_buffer_t::commit() {
  config_params_t* settings = pane_settings();
  settings->player_audio_wasapi_buffer_size = static_cast<int32_t>(wasapi_buf_size->get_value());
  settings->player_audio_dsound_buffer_size = static_cast<int32_t>(dsound_buf_size->get_value());
}

LRESULT config_pain_audio_output_buffer_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // The layout is fixed and ignores the new size: labels start at 16 and are 100 wide, a gap of
    // 16 puts the fields at 132, and the second row lies 40 below the first.
    case WM_SIZE:
      ::MoveWindow(wasapi_buf_size_static, 16, 16, 100, 24, TRUE);
      ::MoveWindow(wasapi_buf_size->hwnd(), 132, 16, 100, 16, TRUE);
      ::MoveWindow(dsound_buf_size_static, 16, 56, 100, 24, TRUE);
      ::MoveWindow(dsound_buf_size->hwnd(), 132, 56, 100, 16, TRUE);
      break;
    case WM_COMMAND:
      if (LOWORD(wparam) != field_id) break;
      commit();
      return 0;
    case pane_commit_message:
      commit();
      return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
