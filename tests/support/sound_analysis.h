// Judging recorded sound (interleaved stereo 16-bit, as sound_capture_t records it): a tone's amplitude
// and where it stands, peaks, and the tone's phase continuity from one 10 ms window to the next. Levels
// and sample order are judged, never timings. Any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace g_t::test {

using stereo_samples_t = std::vector<int16_t>;

// Amplitude (in sample units) of a sine of `frequency` in `channel` (0 left, 1 right) over frames
// [from, to), by quadrature projection, so that noise and other tones hardly count.
double tone_amplitude(const stereo_samples_t& s, int channel, double frequency, int rate, size_t from, size_t to);

// The median of the tone's amplitude over the 10 ms windows of [from, to): the level it plays at, which a
// short dropout on a loaded machine does not move.
double median_tone_amplitude(const stereo_samples_t& s, int channel, double frequency, int rate, size_t from,
                             size_t to);

// The largest magnitude in `channel` over frames [from, to) (the whole recording by default).
int peak(const stereo_samples_t& s, int channel, size_t from = 0, size_t to = SIZE_MAX);

// The windows of 10 ms in which the tone stands at `level` or more: the first frame of the first such
// window and the end of the last; found is false when no window does.
struct tone_span_t {
  bool found = false;
  size_t first = 0, end = 0;
};
tone_span_t tone_span(const stereo_samples_t& s, int channel, double frequency, int rate, double level);

// The largest step of the tone's phase across any 10 ms window of [from, to) (between the windows on
// either side), in radians (0 to pi): near 0 while a tone plays on without a gap, large where samples
// were lost or repeated (unless a whole number of the tone's periods went).
double max_phase_step(const stereo_samples_t& s, int channel, double frequency, int rate, size_t from, size_t to);

}  // namespace g_t::test
