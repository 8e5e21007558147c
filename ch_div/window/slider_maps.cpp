// The channel divider's slider mappings and their inverse searches. Any thread.
#include "ch_div/window/slider_maps.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace g_t {

namespace {

constexpr int search_positions = 22;

}  // namespace

float vol_to_db(int pos) {
  if (pos == 0) return -100.0f;
  return std::clamp(static_cast<float>(pos) / 10.0f - 10.0f, -100.0f, 0.0f);
}

int volume_of_position(int pos) { return static_cast<int>(100.0f * vol_to_db(pos)); }

float gain_of_position(int pos) {
  const float exponent = static_cast<float>(pos) * 0.1f * 0.1f;
  return static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
}

int pre_volume_of_position(int pos) { return static_cast<int>(1000.0f * gain_of_position(pos)); }

int volume_position(int hundredths) {
  int p = 90 + hundredths / 10;
  for (int tried = 0; tried < search_positions; ++tried, ++p)
    if (hundredths <= volume_of_position(p)) return p;
  return p;
}

int pre_volume_position(int thousandths) {
  const float decades = std::log10(static_cast<float>(thousandths) * 0.001f);
  int p = -20 - static_cast<int>(decades * -100.0f);
  for (int tried = 0; tried < search_positions; ++tried, ++p)
    if (pre_volume_of_position(p) == thousandths) return p;
  return p;
}

std::wstring volume_tip(int pos) {
  if (pos == 0) return L"-\u221E";
  wchar_t text[64];
  std::swprintf(text, 64, L"%.1fdB", static_cast<double>(2.0f * vol_to_db(pos)));
  return text;
}

std::wstring gain_tip(int pos) {
  wchar_t text[64];
  std::swprintf(text, 64, L"+%.1fdB", static_cast<double>(pos) * 0.2);
  return text;
}

}  // namespace g_t
