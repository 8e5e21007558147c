// The tool strip's slider mappings and time format. Any thread.
#include "player/pane/player_tool_mappings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace g_t {

// Converts slider positions to volume and gain values and back, and formats the strip's texts. The
// forward conversions are plain formulas. The backward ones guess a start position below the
// expected one and step upwards through the forward function, so both directions share the same
// rounding.
float vol_to_db(int pos) {
  if (pos == 0) return -100.0f;
  const float db = static_cast<float>(pos) / 10.0f - 10.0f;
  return std::min(0.0f, std::max(-100.0f, db));
}

int volume_of_pos(int pos) { return static_cast<int>(vol_to_db(pos) * 100.0f); }

static float gain_of_pos(int pos) {
  return std::pow(10.0f, static_cast<float>(pos) * 0.1f * 0.1f);
}

int pre_volume_of_pos(int pos) { return static_cast<int>(gain_of_pos(pos) * 1000.0f); }

// A search gives up 22 positions above its start guess.
constexpr int search_span = 22;

// For v = -500 the search starts at 40, which gives -600, and stops at 50.
int pos_of_volume(int v) {
  int p = (v * 10) / 100 + 90;
  for (int end = p + search_span; p < end; ++p)
    if (v <= volume_of_pos(p)) break;
  return p;
}

int limit_pre_volume(int g) { return std::min(10000, std::max(1000, g)); }

// Gain 10000 starts at 80 and matches at 100. The match must be exact: a gain between two steps
// ends 22 above the start.
int pos_of_pre_volume(int g) {
  g = limit_pre_volume(g);
  int p = -20 - static_cast<int>(std::log10(g * 0.001) * -100.0);
  for (int end = p + search_span; p < end; ++p)
    if (pre_volume_of_pos(p) == g) break;
  return p;
}

std::wstring volume_tip(int pos) {
  if (pos == 0) return L"-∞";
  wchar_t text[64];
  swprintf(text, 64, L"%.1fdB", static_cast<double>(vol_to_db(pos) * 2.0f));
  return text;
}

std::wstring pre_volume_tip(int pos) {
  wchar_t text[64];
  swprintf(text, 64, L"+%.1fdB", static_cast<double>(static_cast<float>(pos) * 0.2f));
  return text;
}

// m and s are running totals, so full hours and minutes are subtracted: 36610 is 3661 seconds,
// shown as 1:01:01.
std::wstring format_time(uint64_t value) {
  const uint64_t s = value / 10, m = s / 60, h = s / 3600;
  wchar_t text[64];
  if (h == 0)
    swprintf(text, 64, L"%02d:%02d", static_cast<int>(m - 60 * h), static_cast<int>(s - 60 * m));
  else
    swprintf(text, 64, L"%d:%02d:%02d", static_cast<int>(h), static_cast<int>(m - 60 * h), static_cast<int>(s - 60 * m));
  return text;
}

}  // namespace g_t
