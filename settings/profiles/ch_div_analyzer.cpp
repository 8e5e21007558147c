// The response analyzer's window: the selector, the test-frequency field, the waveform and the
// window's messages. UI thread.
#include "settings/profiles/ch_div_analyzer.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "core/async/wid_scope.h"
#include "core/base/trace.h"
#include "ui/device/dpi.h"
#include "ui/device/step.h"
#include "ui/widgets/window.h"
#include "core/async/message_loop.h"

namespace g_t {

namespace {

// Without a sizing border or a maximize box the user cannot change the client area, and draw
// counts on that: it plots onto a fixed 1024 columns. WS_CLIPCHILDREN keeps the waveform from
// being painted over the two controls.
constexpr DWORD analyzer_style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

}  // namespace

// The subclass is installed only after the selector and the field exist, since on_message reads
// both. The first paint shows no waveform, because `output` stays empty until set_params has
// designed the kernels.
ch_div_analyzer_t::ch_div_analyzer_t(main_window_base_t* mw) : mw(mw) {
  TRACE_ENTER();
  wid_scope_t scope(window_index_of(mw));
  font.set(18, 0, nullptr);
  window_class_t options;
  options.proc = dpi_t::top_level_def_window_proc;
  options.background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  options.listed = false;
  toolkit_window_t::register_class(L"ch_div_analyzer_t", options);
  RECT frame = {0, 0, client_w, client_h};
  ::AdjustWindowRectEx(&frame, analyzer_style, FALSE, 0);
  TRACE_AS(handle.reset(::CreateWindowExW(0, L"ch_div_analyzer_t", L"", analyzer_style, CW_USEDEFAULT, CW_USEDEFAULT,
                                          frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr)),
           "handle.reset( ::CreateWindowEx( 0, L\"ch_div_analyzer_t\", L\"\", WS_CAPTION | WS_SYSMENU | "
           "WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, w, h, nullptr, nullptr, ... ) )");
  selector = ::CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 0, 100,
                               24, handle.get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_t::selector)),
                               ::GetModuleHandleW(nullptr), nullptr);
  TRACE_AS(selector, "selector = ::CreateWindowEx( 0, L\"COMBOBOX\", L\"\", ... CBS_DROPDOWNLIST, 0, 0, 100, 24, ... )");
  ::SendMessageW(selector, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  // set_params fills `kernels_` in this same order, so an item's position is also the index of its
  // kernel.
  for (const wchar_t* item : {L"1ch - low-pass", L"1ch - hi-pass", L"2ch - low-pass", L"2ch - hi-pass",
                              L"3ch - low-pass", L"3ch - hi-pass", L"4ch - low-pass", L"4ch - hi-pass"})
    ::SendMessageW(selector, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  ::SendMessageW(selector, CB_SETCURSEL, 0, 0);
  frequency = std::make_unique<dragging_input_t>(mw, handle.get(), 100, 0, 100, 16);
  frequency->id = id_t::frequency;
  frequency->min = min_hz;
  frequency->max = max_hz;
  frequency->set_value(1000);
  ::SetWindowSubclass(handle.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  ::ShowWindow(handle.get(), SW_SHOW);
}

ch_div_analyzer_t::~ch_div_analyzer_t() {
  wid_scope_t scope(window_index_of(mw));
  // Called first, while the window and the controls still exist. The subclass is removed before
  // the windows are destroyed, so their teardown messages no longer reach on_message.
  if (on_gone) on_gone();
  frequency.reset();
  ::RemoveWindowSubclass(handle.get(), subclass_proc, 1);
  ::DestroyWindow(selector);
  handle.reset();
}

void ch_div_analyzer_t::set_params(const ch_div_params_t* p) {
  params = *p;
  // Way i fills items 2i and 2i + 1: way 2 gives kernels 4 and 5, listed as "3ch - low-pass" and
  // "3ch - hi-pass".
  for (int i = 0; i < 4; ++i) {
    kernels_[2 * i] = low_pass_kernel(upper_edge_hz(params, i), params.lp_param[i]);
    kernels_[2 * i + 1] = high_pass_kernel(lower_edge_hz(params, i), params.hp_param[i]);
  }
  calc();
  ::InvalidateRect(handle.get(), nullptr, TRUE);
}

// Only recomputes `output`; the callers invalidate the window themselves.
void ch_div_analyzer_t::calc() {
  const std::vector<double>& h = kernels_[selection()];
  if (h.empty()) return;  // no profile yet
  output = response(h, test_frequency());
}

void ch_div_analyzer_t::set_test_frequency(double hz) {
  // NaN is replaced first because std::clamp would pass it through and its cast to an integer is
  // undefined. The cast drops the fraction: 1234.7 becomes 1234, 5.0 becomes 20.
  const double kept = std::clamp(std::isnan(hz) ? 0.0 : hz, static_cast<double>(min_hz), static_cast<double>(max_hz));
  frequency->set_value(static_cast<int64_t>(kept));
}

int ch_div_analyzer_t::test_frequency() const {
  // Clamped on reading too, because response divides 44100 by this number: 20 Hz gives a period of
  // 2205 samples, 20000 Hz one of 2.
  return static_cast<int>(std::clamp<int64_t>(frequency->get_value(), min_hz, max_hz));
}

int ch_div_analyzer_t::selection() const {
  const int s = static_cast<int>(::SendMessageW(selector, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL returns -1 when nothing is selected; item 0 then stands in, so the result can
  // index `kernels_`.
  return s >= 0 && s < 8 ? s : 0;
}

LRESULT ch_div_analyzer_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND: {
      if (LOWORD(wparam) == id_t::selector) {
        const int s = selection();
        // The test tone moves to the edge of the chosen filter: item 3 is way 1's high-pass, so
        // its lower edge is taken. Commands from other controls keep the frequency and only
        // recompute.
        set_test_frequency(s % 2 == 0 ? upper_edge_hz(params, s / 2) : lower_edge_hz(params, s / 2));
      }
      calc();
      ::InvalidateRect(handle.get(), nullptr, TRUE);
      break;
    }
    case WM_PAINT:
      paint();
      return 0;
    case WM_CLOSE:
      // The object is gone after this line, so the case must return without touching a member;
      // falling through to DefSubclassProc would read `handle`. It also means the analyzer has to
      // be created with new.
      delete this;
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of an SC_ code are used by the system and must be masked off. Swallowing
      // SC_KEYMENU keeps Alt and F10 from opening the window menu.
      if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
  }
  return ::DefSubclassProc(handle.get(), message, wparam, lparam);
}

void ch_div_analyzer_t::paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(handle.get(), &ps);
  draw(dc);
  ::EndPaint(handle.get(), &ps);
}

void ch_div_analyzer_t::draw(HDC dc) const {
  if (!output.empty()) {
    const int count = static_cast<int>(output.size());
    HGDIOBJ old_pen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    ::MoveToEx(dc, 0, 512, nullptr);
    ::LineTo(dc, 1024, 512);
    HPEN red = ::CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    ::SelectObject(dc, red);
    ::MoveToEx(dc, 0, 536, nullptr);
    int last_x = 0;
    for (int i = 0; i < count; ++i) {
      // Scales the sample index to a column and draws the first sample that falls in each new one:
      // with 3000 samples, 0 to 2 land in column 0 and are skipped, and sample 3 is drawn at
      // column 1.
      const int x = static_cast<int>(static_cast<int64_t>(i) * 1024 / count);
      if (x == last_x) continue;
      last_x = x;
      // Clamped so that a wild value cannot overflow the cast; the window clips far sooner.
      const double y = std::clamp(output[i] * 512, -1e6, 1e6);
      ::LineTo(dc, x, 536 - static_cast<int>(y));
    }
    ::SelectObject(dc, old_pen);
    ::DeleteObject(red);
  }
}

LRESULT CALLBACK ch_div_analyzer_t::subclass_proc(HWND, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                                  DWORD_PTR self) {
  auto* analyzer = reinterpret_cast<ch_div_analyzer_t*>(self);
  // The window index is read before the message runs, since WM_CLOSE deletes the analyzer.
  wid_scope_t scope(window_index_of(analyzer->mw));
  return call_for_loop([&] { return analyzer->on_message(message, wparam, lparam); });
}

}  // namespace g_t
