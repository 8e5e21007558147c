// The page "オーディオ出力のバッファサイズ": the WASAPI and DirectSound buffer lengths in milliseconds,
// 100 to 5000. The engine reads them when it opens its output, so a change takes effect at the next
// Start. UI thread.
#pragma once
#include <memory>

#include "settings/frame/config_pane.h"
#include "ui/device/font.h"
#include "ui/widgets/controls/dragging_input.h"

namespace g_t {

class config_window_t;

class config_pain_audio_output_buffer_t : public config_pane_t {
 public:
  config_pain_audio_output_buffer_t(main_window_base_t* mw, config_window_t* window);
  ~config_pain_audio_output_buffer_t() override;

  config_window_t* window;
  HWND wasapi_buf_size_static = nullptr;
  std::unique_ptr<dragging_input_t> wasapi_buf_size;
  HWND dsound_buf_size_static = nullptr;
  std::unique_ptr<dragging_input_t> dsound_buf_size;
  font_t font;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  std::unique_ptr<dragging_input_t> make_field(int64_t value);
  void commit();
};

}  // namespace g_t
