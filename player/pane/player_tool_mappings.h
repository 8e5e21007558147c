// The tool strip's slider mappings (volume and pre-volume positions to the values the playback process
// takes and back, their tooltip texts) and the time format of the strip and the status line. Any thread.
#pragma once
#include <cstdint>
#include <string>

namespace g_t {

// Volume slider position (0 to 100) to decibels: -100 for 0, else pos / 10 - 10 within -100 .. 0.
float vol_to_db(int pos);
// The volume sent and stored for a position, in hundredths of a decibel (-10000 for position 0).
int volume_of_pos(int pos);
// The pre-volume gain sent and stored for a position (0 to 100), in thousandths (1000 to 10000).
int pre_volume_of_pos(int pos);
// The first position at or above a start guess whose volume reaches the stored `v`.
int pos_of_volume(int v);
// The stored pre-volume limited to 1000 .. 10000.
int limit_pre_volume(int g);
// The first position at or above a start guess whose gain equals the (limited) stored `g`.
int pos_of_pre_volume(int g);
// Tooltip texts: "-∞" or twice vol_to_db as "%.1fdB"; "+%.1fdB" with pos x 0.2.
std::wstring volume_tip(int pos);
std::wstring pre_volume_tip(int pos);
// A time in 100 ms units: "mm:ss" below an hour, else "h:mm:ss".
std::wstring format_time(uint64_t value);

}  // namespace g_t
