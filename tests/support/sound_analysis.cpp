// Tone amplitude, peaks and phase continuity of recorded sound.
#include "tests/support/sound_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace g_t::test {

namespace {

constexpr double pi = 3.14159265358979323846;

// The tone's in-phase and quadrature sums over frames [from, to), against an oscillator that runs from
// frame 0, so that a tone playing on has the same phase in every window.
void project(const stereo_samples_t& s, int channel, double frequency, int rate, size_t from, size_t to, double* i,
             double* q) {
  const double w = 2 * pi * frequency / rate;
  double si = 0, sq = 0;
  for (size_t k = from; k < to; ++k) {
    const double x = s[2 * k + channel];
    si += x * std::cos(w * double(k));
    sq += x * std::sin(w * double(k));
  }
  *i = si;
  *q = sq;
}

size_t frames_of(const stereo_samples_t& s) { return s.size() / 2; }

}  // namespace

double tone_amplitude(const stereo_samples_t& s, int channel, double frequency, int rate, size_t from, size_t to) {
  to = std::min(to, frames_of(s));
  if (to <= from) return 0;
  double i, q;
  project(s, channel, frequency, rate, from, to, &i, &q);
  return 2 * std::sqrt(i * i + q * q) / double(to - from);
}

double median_tone_amplitude(const stereo_samples_t& s, int channel, double frequency, int rate, size_t from,
                             size_t to, double floor) {
  to = std::min(to, frames_of(s));
  const size_t window = size_t(rate) / 100;
  std::vector<double> levels;
  for (size_t k = from; k + window <= to; k += window) {
    const double level = tone_amplitude(s, channel, frequency, rate, k, k + window);
    if (level >= floor) levels.push_back(level);
  }
  if (levels.empty()) return 0;
  std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
  return levels[levels.size() / 2];
}

int peak(const stereo_samples_t& s, int channel, size_t from, size_t to) {
  to = std::min(to, frames_of(s));
  int best = 0;
  for (size_t k = from; k < to; ++k) best = std::max(best, std::abs(int(s[2 * k + channel])));
  return best;
}

tone_span_t tone_span(const stereo_samples_t& s, int channel, double frequency, int rate, double level) {
  tone_span_t span;
  const size_t window = size_t(rate) / 100;
  for (size_t from = 0; from + window <= frames_of(s); from += window) {
    if (tone_amplitude(s, channel, frequency, rate, from, from + window) < level) continue;
    if (!span.found) span.first = from;
    span.found = true;
    span.end = from + window;
  }
  return span;
}

double max_phase_step(const stereo_samples_t& s, int channel, double frequency, int rate, size_t from, size_t to) {
  to = std::min(to, frames_of(s));
  const size_t window = size_t(rate) / 100;
  std::vector<double> phases;
  for (size_t k = from; k + window <= to; k += window) {
    double i, q;
    project(s, channel, frequency, rate, k, k + window, &i, &q);
    phases.push_back(std::atan2(q, i));
  }
  // Each window against the one two windows on: a stretch lost or repeated inside the window between
  // them shows its whole phase step there, not split across two neighbours.
  double worst = 0;
  for (size_t k = 0; k + 2 < phases.size(); ++k) {
    double step = std::fabs(phases[k + 2] - phases[k]);
    if (step > pi) step = 2 * pi - step;
    worst = std::max(worst, step);
  }
  return worst;
}

double sound_seconds(const stereo_samples_t& s, int channel, int rate, size_t from, size_t to, double amplitude) {
  to = std::min(to, frames_of(s));
  double energy = 0;
  for (size_t k = from; k < to; ++k) energy += double(s[2 * k + channel]) * s[2 * k + channel];
  return energy / (amplitude * amplitude / 2) / rate;
}

std::vector<size_t> phase_jumps(const stereo_samples_t& s, int channel, double frequency, int rate, size_t from,
                                size_t to) {
  // Three windows at a time: max_phase_step compares each window with the one two on.
  const size_t window = size_t(rate) / 100;
  std::vector<size_t> jumps;
  for (size_t k = from; k + 3 * window <= to; k += window)
    if (max_phase_step(s, channel, frequency, rate, k, k + 3 * window) > 0.2) jumps.push_back(k);
  return jumps;
}

std::vector<int32_t> glide(int rate, size_t frames, double level) {
  std::vector<int32_t> v(frames);
  double phase = 0;
  for (size_t k = 0; k < frames; ++k) {
    v[k] = static_cast<int32_t>(std::lround(level * std::sin(phase)));
    phase += 2 * pi * (300.0 + 2000.0 * double(k) / double(frames)) / rate;
  }
  return v;
}

int left_sample(const stereo_samples_t& s, size_t frame) { return frame * 2 < s.size() ? s[frame * 2] : 0; }

long best_offset(const stereo_samples_t& recorded, const std::vector<int32_t>& signal, size_t from, size_t to,
                 long guess, long reach) {
  // The sum of differences at `o`, every `stride`th frame, stopping once it passes `limit`.
  const auto difference = [&](long o, size_t stride, int64_t limit) {
    int64_t sum = 0;
    for (size_t k = from; k < to && sum < limit; k += stride)
      sum += std::abs(left_sample(recorded, size_t(long(k) + o)) - signal[k]);
    return sum;
  };
  const auto search = [&](long around, long span, size_t stride) {
    long best = around;
    int64_t best_sum = INT64_MAX;
    for (long o = around - span; o <= around + span; ++o) {
      if (long(from) + o < 0) continue;
      const int64_t sum = difference(o, stride, best_sum);
      if (sum < best_sum) best_sum = sum, best = o;
    }
    return best;
  };
  return search(search(guess, reach, 8), 4, 1);
}

size_t first_loud(const stereo_samples_t& s, size_t from, double threshold) {
  for (size_t k = from; 2 * k < s.size(); ++k)
    if (std::abs(s[2 * k]) >= threshold) return k;
  return SIZE_MAX;
}

size_t first_loud(const std::vector<int32_t>& signal, size_t from, double threshold) {
  for (size_t k = from; k < signal.size(); ++k)
    if (std::abs(signal[k]) >= threshold) return k;
  return SIZE_MAX;
}

size_t first_quiet(const stereo_samples_t& s, size_t from) {
  for (size_t k = from, run = 0; 2 * k < s.size(); ++k) {
    run = std::abs(s[2 * k]) <= 2 ? run + 1 : 0;
    if (run == 20) return k - 19;
  }
  return SIZE_MAX;
}

}  // namespace g_t::test
