// The real main program started with /p and two items that are one signal cut in two: on a "Wasapi: "
// output the next item is prepared and handed over, and the null sink's monitor, recorded at the sink's
// own rate and format, holds the signal sample for sample across the join; on a DirectSound output
// (nothing prepared) the same check finds the gap. Test thread.
#include <gtest/gtest.h>
#include <windows.h>
#include <dshow.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/clients/player_protocol.h"
#include "playback/renderer/renderer_protocol.h"
#include "tests/playback/playback_test_support.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tests/support/sound_analysis.h"
#include "tests/support/sound_capture.h"

namespace {

using g_t::test::best_offset;
using g_t::test::first_quiet;
using g_t::test::left_sample;
using g_t::test::sink_rate;
using g_t::test::wait_until;
using samples_t = std::vector<int16_t>;  // interleaved stereo

constexpr double level = 8192.0;

// The signal the items carry (g_t::test::glide at this level).
std::vector<int32_t> glide(int rate, size_t frames) { return g_t::test::glide(rate, frames, level); }

std::vector<int32_t> stereo(const std::vector<int32_t>& mono, size_t from, size_t to) {
  std::vector<int32_t> v;
  for (size_t k = from; k < to; ++k) v.insert(v.end(), {mono[k], mono[k]});
  return v;
}

// The first frame at or after `from` whose level reaches a quarter of the signal's.
size_t first_loud(const samples_t& s, size_t from) { return g_t::test::first_loud(s, from, level / 4); }
size_t first_loud(const std::vector<int32_t>& v, size_t from) { return g_t::test::first_loud(v, from, level / 4); }

// What the recording shows at the join of the two items.
struct join_t {
  bool found = false;
  long extra = 0;         // frames between the items beyond the signal's: > 0 a gap, < 0 frames lost
  size_t mismatched = 0;  // frames around the join that differ from the signal (at the first item's offset)
  int worst = 0;          // the largest difference among them
};

// `ideal` is the whole signal as the items play it (each item's start silent as the playback process keeps
// it); the second item begins at frame `split`.
join_t check_join(const samples_t& recorded, const std::vector<int32_t>& ideal, size_t split, int rate) {
  join_t j;
  const size_t r1 = first_loud(recorded, 0), i1 = first_loud(ideal, 0);
  if (r1 == SIZE_MAX) return j;
  // The first item's offset from the stretch just before its end, the second's from a stretch well after
  // its silent start, each searched from where its sound begins. The first is searched seconds either
  // way: on a busy machine the item's start can lose a stretch (its first packets came late) or the sink
  // a moment, which says nothing about the join.
  const long o1 = best_offset(recorded, ideal, split - rate / 5, split - rate / 100, long(r1) - long(i1), rate * 3);
  const size_t end1 = first_quiet(recorded, size_t(long(split) + o1 - rate / 100));
  const size_t r2 = end1 == SIZE_MAX ? SIZE_MAX : first_loud(recorded, end1);
  const size_t i2 = first_loud(ideal, split);
  if (r2 == SIZE_MAX) return j;
  const long o2 = best_offset(recorded, ideal, split + rate / 10, split + rate / 4, long(r2) - long(i2), rate / 10);
  j.found = true;
  j.extra = o2 - o1;
  for (size_t k = split - rate / 5; k < split + rate / 5; ++k) {
    const int d = std::abs(left_sample(recorded, size_t(long(k) + o1)) - ideal[k]);
    if (d > 64) ++j.mismatched;
    if (d > j.worst) j.worst = d;
  }
  return j;
}

// The playback and renderer processes seen while the items played. A hand-over uses one renderer and
// two players (the first item's and the prepared one); a prepared item dropped at the join shows as a
// third player, a renderer ended with the first item as a second renderer. A preparation whose process
// had not started by the join looks like a hand-over here; the recording tells them apart.
struct processes_seen_t {
  std::set<DWORD> players, renderers;

  void look(const std::wstring& dir) {
    for (DWORD id : g_t::test::processes_running(dir, g_t::player_exe_name)) players.insert(id);
    for (DWORD id : g_t::test::processes_running(dir, g_t::renderer_exe_name)) renderers.insert(id);
  }
  std::string how_the_second_started() const {
    std::string how = std::to_string(players.size()) + " playback and " + std::to_string(renderers.size()) +
                      " renderer processes: ";
    if (renderers.size() > 1) return how + "the renderer was ended and the next item started a new one";
    if (players.size() > 2) return how + "the prepared item was dropped and the next one started afresh";
    if (players.size() < 2) return how + "the next item was not played by a process of its own";
    return how + "the prepared item was handed over, or its process had not started by the join";
  }
};

// Plays the two items through the main program on `output` and returns what the sink played, with the
// signal as the items carry it and the join's frame.
struct played_t {
  samples_t recorded;
  std::vector<int32_t> ideal;
  size_t split = 0;
  processes_seen_t seen;
};

// Starts the main program with /p and two WAV files on `output`, records the sink at `rate` until `over`
// says the sound has played out (a minute at most), noting the child processes every 100 ms in `seen`,
// and closes the program.
template <class over_t>
void play_files(const char* label, const wchar_t* output, int rate, const std::vector<uint8_t>& first_wav,
                const std::vector<uint8_t>& second_wav, over_t over, samples_t* recorded,
                processes_seen_t* seen = nullptr) {
  g_t::test::sandbox_t box(label);
  const std::wstring program = box.install_main_program();
  box.install(g_t::player_exe_name);
  box.install(g_t::renderer_exe_name);
  box.make_user_dir();
  const std::wstring config = box.user_dir() + L"config.ini";
  ::WritePrivateProfileStringW(L"application", L"ver", L"2", config.c_str());
  ::WritePrivateProfileStringW(L"player", L"player_audio_output", output, config.c_str());
  const std::wstring first = box.dir() + L"first.wav", second = box.dir() + L"second.wav";
  const auto write = [](const std::wstring& path, const std::vector<uint8_t>& bytes) {
    g_t::test::write_file_bytes(path, std::string(bytes.begin(), bytes.end()));
  };
  write(first, first_wav);
  write(second, second_wav);

  g_t::test::sound_capture_t capture;
  ASSERT_TRUE(capture.start(rate));
  g_t::test::process_t main_program;
  ASSERT_TRUE(main_program.start(program, L"\"" + program + L"\" /p \"" + first + L"\" \"" + second + L"\""));
  HWND frame = nullptr;
  ASSERT_TRUE(wait_until(
      30000, [&] { return (frame = g_t::test::visible_window_of(main_program.id(), L"main_window_t")) != nullptr; }));
  DWORD looked = 0;
  const bool played = wait_until(60000, [&] {
    if (seen && ::GetTickCount() - looked >= 100) {
      seen->look(box.dir());
      looked = ::GetTickCount();
    }
    return over(capture.so_far());
  });
  *recorded = capture.stop();
  ::PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_TRUE(main_program.wait(30000));
  ASSERT_TRUE(played) << "the items did not play out within a minute";
}

void play_two_items(const char* label, const wchar_t* output, int rate, played_t* out) {
  // Cut at an odd frame; the first item lasts long enough for the next one's process to be made and
  // prepared on a loaded machine.
  const size_t split = size_t(rate) * 10 + 37, total = split + size_t(rate) * 2;
  std::vector<int32_t> signal = glide(rate, total);
  // The second item closes with a short tone above the glide's range, so that the end of the sound is
  // told by what it is, not by how long it lasted: a busy machine can cut a late start short, and a
  // new process for the second item can leave seconds of quiet after the first.
  constexpr double closing_tone = 3000.0;
  std::vector<int32_t> second_samples = stereo(signal, split, total);
  const std::vector<int32_t> closing = playback_test::tone(uint32_t(rate), 2, 0.3, closing_tone, level);
  second_samples.insert(second_samples.end(), closing.begin(), closing.end());
  const std::vector<uint8_t> first = playback_test::wav_file(uint32_t(rate), 2, 16, stereo(signal, 0, split));
  const std::vector<uint8_t> second = playback_test::wav_file(uint32_t(rate), 2, 16, second_samples);
  const size_t silent = size_t(rate) * 3 / 100;
  for (size_t k = 0; k < silent; ++k) signal[k] = signal[split + k] = 0;
  out->ideal = std::move(signal);
  out->split = split;
  // Both items have played once the closing tone has been heard and a second has passed; the recording
  // is read on from where the last look stopped. A join that lost or added frames shows in the check of
  // the recording.
  const size_t window = size_t(rate) / 100;
  size_t looked = 0, closing_end = 0;
  play_files(label, output, rate, first, second, [&](const samples_t& s) {
    const size_t frames = s.size() / 2;
    for (; looked + window <= frames; looked += window)
      if (g_t::test::tone_amplitude(s, 0, closing_tone, rate, looked, looked + window) >= level / 2)
        closing_end = looked + window;
    return closing_end != 0 && frames >= closing_end + size_t(rate);
  }, &out->recorded, &out->seen);
}

// Under load the main program can see the first item's end before the renderer has drained it; the
// prepared item must still be the one that plays on.
TEST(player_program_gapless, a_prepared_wasapi_item_follows_the_first_without_a_missing_or_repeated_sample) {
  const int rate = sink_rate();
  ASSERT_GT(rate, 0);
  played_t played;
  ASSERT_NO_FATAL_FAILURE(play_two_items("pg_wasapi", L"Wasapi: velkin_stereo", rate, &played));
  const join_t j = check_join(played.recorded, played.ideal, played.split, rate);
  const std::string how = played.seen.how_the_second_started();
  EXPECT_EQ(played.seen.renderers.size(), 1u) << how;
  EXPECT_EQ(played.seen.players.size(), 2u) << how;
  ASSERT_TRUE(j.found) << "the second item was not heard; " << how;
  EXPECT_EQ(j.extra, 0) << "frames inserted (> 0) or lost (< 0) at the join; " << how;
  EXPECT_EQ(j.mismatched, 0u) << "largest difference " << j.worst << "; " << how;
}

// The next item at another rate cannot join the renderer's stream: its preparation fails, and the item
// playing must not go with it. It plays to its end, and the next one then starts afresh. The first item
// is long enough for the next one to be prepared while it plays on a loaded machine.
TEST(player_program_gapless, a_next_item_at_another_rate_follows_the_first_heard_to_its_end) {
  const int rate = sink_rate();
  ASSERT_GT(rate, 0);
  constexpr double seconds1 = 12.0, seconds2 = 2.0, tone1 = 1000.0, tone2 = 1500.0;
  const std::vector<uint8_t> first =
      playback_test::wav_file(44100, 2, 16, playback_test::tone(44100, 2, seconds1, tone1, level));
  const std::vector<uint8_t> second =
      playback_test::wav_file(48000, 2, 16, playback_test::tone(48000, 2, seconds2, tone2, level));
  samples_t recorded;
  // Over once the second tone has been heard and then a second of anything else.
  ASSERT_NO_FATAL_FAILURE(play_files("pg_rates", L"Wasapi: velkin_stereo", rate, first, second,
                                     [&](const samples_t& s) {
                                       const auto span = g_t::test::tone_span(s, 0, tone2, rate, level / 2);
                                       return span.found && span.end + size_t(rate) < s.size() / 2;
                                     },
                                     &recorded));
  const auto span1 = g_t::test::tone_span(recorded, 0, tone1, rate, level / 2);
  const auto span2 = g_t::test::tone_span(recorded, 0, tone2, rate, level / 2);
  ASSERT_TRUE(span1.found);
  ASSERT_TRUE(span2.found) << "the second item was not heard";
  // The playback process keeps each item's first 30 ms silent; a loaded machine may cut a short hole.
  EXPECT_GE(double(span1.end - span1.first) / rate, seconds1 - 0.1) << "the first item stopped early";
  EXPECT_GE(span2.first, span1.end) << "the second started before the first had ended";
  EXPECT_GE(double(span2.end - span2.first) / rate, seconds2 - 0.1);
}

TEST(player_program_gapless, on_a_directsound_output_nothing_is_prepared_and_the_check_finds_the_gap) {
  const int rate = sink_rate();
  ASSERT_GT(rate, 0);
  played_t played;
  ASSERT_NO_FATAL_FAILURE(play_two_items("pg_dsound", L"DirectSound: velkin_stereo", rate, &played));
  const join_t j = check_join(played.recorded, played.ideal, played.split, rate);
  ASSERT_TRUE(j.found) << "the second item was not heard";
  EXPECT_GT(j.extra, rate / 100) << "a new process for the second item leaves a gap";
  EXPECT_GT(j.mismatched, 0u);
}

}  // namespace
