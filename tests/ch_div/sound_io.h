// Sound in and out of the test session's sinks for tests and benchmarks of the channel divider's audio engine:
// a tone player that plays a sum of sines into a render endpoint, a recorder of a capture endpoint (a sink's
// monitor), and the level of one frequency in a recording. Each player and recorder runs a thread of its own;
// their other members run on the thread that made them.
#pragma once
#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace g_t::test {

// Plays the sines (each at `amplitude` of full scale) into the render endpoint with that friendly name, in
// shared mode, from construction to destruction.
class tone_player_t {
 public:
  tone_player_t(const std::wstring& endpoint, std::vector<double> frequencies, double amplitude);
  ~tone_player_t();
  tone_player_t(const tone_player_t&) = delete;
  tone_player_t& operator=(const tone_player_t&) = delete;
  // False when the endpoint is missing or its stream did not start.
  bool playing();

 private:
  void run(std::wstring endpoint);
  std::vector<double> frequencies_;
  double amplitude_;
  std::atomic<bool> stop_{false};
  std::atomic<int> state_{0};  // 0 starting, 1 playing, -1 failed
  std::thread thread_;
};

// Records the capture endpoint with that friendly name in shared mode, as float frames, keeping the newest
// `keep_seconds`.
class recorder_t {
 public:
  explicit recorder_t(const std::wstring& endpoint, uint32_t keep_seconds = 4);
  ~recorder_t();
  recorder_t(const recorder_t&) = delete;
  recorder_t& operator=(const recorder_t&) = delete;
  // False when the endpoint is missing, its format is not float, or its stream did not start.
  bool recording();
  uint32_t channels() const { return channels_; }
  uint32_t rate() const { return rate_; }
  // Frames recorded since the start.
  uint64_t frames() const { return total_; }
  // Waits until `count` more frames than now have been recorded; false after `timeout_ms` without them.
  bool wait_frames(uint64_t count, DWORD timeout_ms) const;
  // The newest `count` frames, interleaved.
  std::vector<float> newest(uint32_t count) const;

 private:
  void run(std::wstring endpoint);
  uint32_t keep_seconds_;
  std::atomic<uint32_t> channels_{0}, rate_{0};
  std::atomic<uint64_t> total_{0};
  mutable std::mutex mutex_;
  std::vector<float> samples_;  // the newest frames, oldest first
  std::atomic<bool> stop_{false};
  std::atomic<int> state_{0};
  std::thread thread_;
};

// The amplitude of a sine of `frequency` in channel `channel` of interleaved frames: a Blackman-Harris windowed
// single-bin transform, scaled so that a sine of amplitude A gives A.
double tone_level(const std::vector<float>& frames, uint32_t channels, uint32_t channel, double rate, double frequency);
// The largest magnitude in channel `channel`.
double peak_level(const std::vector<float>& frames, uint32_t channels, uint32_t channel);
inline double decibels(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace g_t::test
