// Judging recorded sound (interleaved stereo 16-bit, as sound_capture_t records it): a tone's amplitude
// and where it stands, peaks, the tone's phase continuity from one 10 ms window to the next, and where a
// stretch of a glide lies. Levels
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
// short dropout on a loaded machine does not move. Windows under `floor` do not count, so that silence
// inside the stretch (a pause, a hole that load cut) cannot outnumber the tone however long it lasts.
double median_tone_amplitude(const stereo_samples_t& s, int channel, double frequency, int rate, size_t from,
                             size_t to, double floor = 0);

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

// How long sound as loud as a sine of peak `amplitude` plays in `channel` over frames [from, to), in seconds:
// the samples' energy against the sine's. Silence put in counts for nothing, sound lost or played twice
// counts as such, and a jump of the phase does not matter.
double sound_seconds(const stereo_samples_t& s, int channel, int rate, size_t from, size_t to, double amplitude);

// The first frames of the 10 ms windows of [from, to) whose next window steps the tone's phase by more than
// 0.2 radians (against the window after it): where sound was lost or repeated. A step at a window's edge
// is found from both windows before it.
std::vector<size_t> phase_jumps(const stereo_samples_t& s, int channel, double frequency, int rate, size_t from,
                                size_t to);

// A glide from 300 Hz to 2300 Hz over `frames` (one channel) at `level`: no stretch of it looks like
// another, so a stretch of it lines up with a recording at one offset only.
std::vector<int32_t> glide(int rate, size_t frames, double level);

// The left sample of `frame`, 0 beyond the recording's end.
int left_sample(const stereo_samples_t& s, size_t frame);

// The offset at which the signal's frames [from, to) lie in the recording (left channel), searched within
// `reach` frames of `guess`: the smallest sum of differences wins, first over every eighth frame, then
// over all.
long best_offset(const stereo_samples_t& recorded, const std::vector<int32_t>& signal, size_t from, size_t to,
                 long guess, long reach);

// The first frame at or after `from` whose left sample reaches `threshold` in magnitude; SIZE_MAX when none.
size_t first_loud(const stereo_samples_t& s, size_t from, double threshold);
size_t first_loud(const std::vector<int32_t>& signal, size_t from, double threshold);

// The first frame at or after `from` that begins 20 frames of silence (left); SIZE_MAX when none.
size_t first_quiet(const stereo_samples_t& s, size_t from);

}  // namespace g_t::test
