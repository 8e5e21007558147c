// The busy indicator of a main window: a small translucent window centred over the client area in which
// a white dot swings on a spring. An async operation attaches a key when its blocking call starts and
// detaches it when the operation is done; the indicator shows only when a key is still attached after
// 500 ms. attach, detach and on_move on the UI thread; the window, its timers and drawing on a thread of
// its own at the highest priority.
#pragma once
#include <windows.h>

#include <cstdint>

#include "core/main_window/thread_window.h"

namespace g_t {

// Posted to the indicator: park it / re-centre it / new DPI in wParam.
constexpr UINT progress_park_message = WM_APP + 100;
constexpr UINT progress_move_message = WM_APP + 1234;
constexpr UINT progress_dpi_message = WM_APP + 1212;

class progress_window_t final : public thread_window_t {
 public:
  static constexpr int key_capacity = 1024, ring_capacity = 1024;
  static constexpr UINT_PTR show_timer = 1, frame_timer = 2;

  struct key_entry_t {
    void* key = nullptr;
    int spare = 0;
  };
  struct oscillator_t {
    float position, velocity, size;
  };
  // The spring: initial velocity per step and stiffness per step, chosen so that a swing from the centre
  // just reaches the edge (position 1.0) in about 250 steps of 1 ms.
  struct spring_t {
    float a, b;
  };
  static spring_t find_spring();

  explicit progress_window_t(main_window_t* mw);
  ~progress_window_t() override;

  void attach(void* key);
  void detach(void* key);
  // Follows the main window (posted to the indicator's thread).
  void on_move() const;
  // Window thread: stores the DPI, rebuilds the glow bitmaps, re-centres and repaints.
  void change_dpi_(int new_dpi);

  int dpi = 96;
  bool shown = false;
  // The back buffer and the two glows: 32-bit bottom-up DIB sections, width x height.
  HDC back_dc = nullptr, blue_dc = nullptr, grey_dc = nullptr;
  uint32_t* back_bits = nullptr;
  int width = 0, height = 0;
  key_entry_t keys[key_capacity];
  int keys_used = 0;
  int attached = 0;
  oscillator_t ring[ring_capacity];
  int ring_head = 0, ring_tail = 0;
  DWORD last_time = 0, start_time = 0;
  float a = 0, b = 0;

 protected:
  HWND create_window() override;
  void on_created() override;
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  void on_ended() override;

 private:
  void build_bitmaps();
  void free_bitmaps();
  void centre();
  void calc();
  void draw_back_dc();
  void paint_capsule(float x0, float x1, float cy, float radius, uint32_t colour);
  HBITMAP bitmaps_[3] = {};
  HGDIOBJ first_bitmaps_[3] = {};
};

}  // namespace g_t
