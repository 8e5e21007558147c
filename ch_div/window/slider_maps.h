// The channel divider's volume and gain sliders: positions 0 to 100 turned into stored values and tooltip
// texts, and stored values turned back into positions. The arithmetic is single precision and truncates
// toward zero, so position 1 stores -989, not -990. Any thread.
#pragma once
#include <string>

namespace g_t {

// -100 dB at position 0, else pos / 10 - 10 dB, limited to -100 ... 0.
float vol_to_db(int pos);
// What the volume slider stores: hundredths of a decibel, truncated.
int volume_of_position(int pos);
// The gain factor: 10 to the power pos x 0.1 x 0.1 (1.0 at 0, 10.0 at 100).
float gain_of_position(int pos);
// What the gain slider stores: the factor in thousandths, truncated.
int pre_volume_of_position(int pos);

// The slider positions for stored values. Each search tries 22 positions upward from a start near the
// answer and takes the first that matches; without a match, the position after the last one tried. The
// result is not limited: the slider limits it to 0 ... 100.
int volume_position(int hundredths);
int pre_volume_position(int thousandths);

// Tooltips: "-∞" at position 0, else twice vol_to_db as "%.1fdB"; the gain as "+%.1fdB" of pos x 0.2.
std::wstring volume_tip(int pos);
std::wstring gain_tip(int pos);

}  // namespace g_t
