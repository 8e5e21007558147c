// The profile editor's level meter and information box, fed by a playback that uses the edited profile.
// UI thread.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "settings/profiles/ch_div_config.h"

namespace g_t {

void ch_div_config_t::draw_back_dc() {
  HDC dc = meter.dc.get();
  RECT all = {0, 0, meter_w, meter_h};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  HGDIOBJ old_pen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
  for (int y = 0; y <= 350; y += 70) {
    ::MoveToEx(dc, 0, y, nullptr);
    ::LineTo(dc, 160, y);
  }
  ::SelectObject(dc, old_pen);
  HGDIOBJ old_font = ::SelectObject(dc, font.get());
  ::SetBkMode(dc, TRANSPARENT);
  for (int k = 0; k < 5; ++k) {
    const int y = 90 + 70 * k;
    wchar_t text[16];
    std::swprintf(text, 16, L"-%d dB", 10 * k);
    RECT r = {160, y - 40, 210, y};
    ::DrawTextW(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER);
  }
  ::SelectObject(dc, old_font);

  double levels[8] = {};
  std::wstring info;
  if (!meter_source->read(params.name, levels, &info)) return;
  for (int k = 0; k < 8; ++k) {
    // The levels come from another process: only a positive number is a level (0 dB at y 70, 7 px a dB).
    if (!(levels[k] > 0.0)) continue;
    const double y = 70.0 - 140.0 * std::log10(levels[k]);
    if (!(y < 400.0)) continue;
    RECT bar = {20 * k, static_cast<int>(std::max(y, -1.0)), 20 * k + 20, 350};  // the bitmap clips at 0
    ::FillRect(dc, &bar, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  }
}

void ch_div_config_t::update_info() {
  double levels[8];
  std::wstring info;
  if (!meter_source->read(params.name, levels, &info)) {
    if (!meter_source->clears_info_when_idle()) return;
    info.clear();
  }
  ::SetWindowTextW(info_edit, info.c_str());
}

}  // namespace g_t
