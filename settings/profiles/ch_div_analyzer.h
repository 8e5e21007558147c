// The response analyzer of the profile editor: one crossover filter of one way, designed as a
// rectangular-window sinc kernel at 44100 Hz, drawn as its output for one period of a test sine. The
// design and the output (ch_div_analyzer_calc.cpp) are plain functions; the window, its two controls
// and the painting are in ch_div_analyzer.cpp. UI thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/handles.h"
#include "core/settings/ch_div_params.h"
#include "ui/device/font.h"
#include "ui/widgets/controls/dragging_input.h"
#include "ui/widgets/main_window_base.h"

namespace g_t {

class ch_div_analyzer_t {
 public:
  struct id_t {
    enum : int { frequency = 0, selector = 1 };
  };
  static constexpr int client_w = 1024, client_h = 1048;
  static constexpr double fs = 44100.0;
  static constexpr int min_hz = 20, max_hz = 20000;
  // The longest half kernel: an edge at or near 0 Hz or a huge length from a file would not fit.
  static constexpr int64_t max_half_length = 65536;

  explicit ch_div_analyzer_t(main_window_base_t* mw);
  // Tells its editor (`on_gone`), then removes the field, the subclass, the selector, the font and the window.
  ~ch_div_analyzer_t();
  ch_div_analyzer_t(const ch_div_analyzer_t&) = delete;
  ch_div_analyzer_t& operator=(const ch_div_analyzer_t&) = delete;

  // Copies the profile, designs the eight kernels, recomputes the output and repaints.
  void set_params(const ch_div_params_t* p);
  // The output of the selected kernel for one period of the test frequency.
  void calc();
  // Sets the test-frequency field (kept within 20 to 20000 Hz).
  void set_test_frequency(double hz);
  int test_frequency() const;
  // The selected item, 0 to 7: way s / 2, low-pass for even s, high-pass for odd s.
  int selection() const;
  const std::vector<double>& kernel(int s) const { return kernels_[s]; }

  // The edges and lengths the analyzer designs from: the edited crossovers (value / 10^digits Hz) and the
  // kernel lengths in hundredths of an edge period on each side.
  static double upper_edge_hz(const ch_div_params_t& p, int way);
  static double lower_edge_hz(const ch_div_params_t& p, int way);
  // Kernels of 2n + 1 taps, n = trunc(taps * (fs / fc) * 0.01) capped at max_half_length; one tap (the
  // centre) when fc is not positive or n < 1.
  static std::vector<double> low_pass_kernel(double fc, uint32_t taps);
  static std::vector<double> high_pass_kernel(double fc, uint32_t taps);
  // y[o] = sum of h[k] x[o + k], o = 0 .. T + P - 1, for x = T zeros, one period of P = 44100 / f
  // (integer division) samples of a sine, then zeros.
  static std::vector<double> response(const std::vector<double>& h, int f);

  // The waveform, once an output has been computed: the baseline at y 512 and the output in red from
  // (0, 536), a point per column.
  void draw(HDC dc) const;

  HWND hwnd() const { return handle.get(); }

  std::function<void()> on_gone;  // the editor forgets its analyzer
  main_window_base_t* mw;
  window_t handle;
  font_t font;
  HWND selector = nullptr;
  std::unique_ptr<dragging_input_t> frequency;
  ch_div_params_t params;
  std::vector<double> output;  // of the last calc; empty before the first

 private:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  void paint();
  static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR self);

  std::vector<double> kernels_[8];  // item s's kernel
};

}  // namespace g_t
