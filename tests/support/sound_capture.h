// Recording what the test session's default null sink ("velkin_stereo") plays, for tests that judge real
// sound: parec runs on its monitor through tools/sound_capture.sh, recording 48 kHz stereo 16-bit, and is
// stopped by its process id. Tests that record, and tests that play into a sink, share the ctest resource
// lock "null_sink". Test thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace g_t::test {

constexpr int capture_rate = 48000;

class sound_capture_t {
 public:
  sound_capture_t();
  ~sound_capture_t();  // stops a recording still running
  sound_capture_t(const sound_capture_t&) = delete;
  sound_capture_t& operator=(const sound_capture_t&) = delete;

  // Starts recording at `rate` frames a second; true once parec records (within about 3 s).
  bool start(int rate = capture_rate);
  // Stops recording and returns the interleaved stereo samples (empty when nothing was recorded).
  std::vector<int16_t> stop();
  // What has been recorded so far, while the recording goes on.
  std::vector<int16_t> so_far() const;
  // Waits up to `ms` until the recording holds a tone of `frequency` at `level` or more (left channel)
  // followed by 100 ms without it, so that everything the renderer had buffered has played; a renderer
  // reports the end of its stream before its buffers have drained. With `seconds`, the tone must also have
  // sounded that long in all (within 30 ms): a hole that a starved renderer leaves is not its end.
  bool wait_for_tone_to_end(double frequency, double level, DWORD ms, double seconds = 0) const;

 private:
  bool run_script(const std::wstring& args);
  std::wstring raw_path_, pid_path_;  // Windows paths
  bool running_ = false;
};

// The rate of the default render endpoint's shared mix, which is the null sink's own; 0 when unknown.
int sink_rate();

// The Unix path of a Windows path, as the Wine host sees it; empty outside Wine.
std::string unix_path(const std::wstring& windows_path);

}  // namespace g_t::test
