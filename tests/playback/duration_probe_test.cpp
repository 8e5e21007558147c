// The Media Foundation duration probe on files Wine's source resolver reads, and on ones it cannot;
// test thread.
#include <gtest/gtest.h>

#include "playback/player/filters/mf_player.h"
#include "tests/playback/playback_test_support.h"
#include "tests/support/process.h"

namespace {

using namespace playback_test;

TEST(duration_probe, gives_a_wavs_duration_and_fails_cleanly_where_nothing_resolves) {
  com_scope_t com;
  const std::wstring wav = temp_file(L"probe.wav"), noise = temp_file(L"probe_noise.wav");
  ASSERT_TRUE(write_file(wav, wav_file(44100, 2, 16, tone(44100, 2, 1.5, 440.0, 1000.0))));
  ASSERT_TRUE(write_file(noise, std::vector<uint8_t>(5000, 0x33)));
  struct row_t {
    const char* what;
    std::wstring path;
    bool resolves;
    uint64_t duration;
  } rows[] = {
      {"a 1.5 s WAV", wav, true, 15'000'000},
      {"bytes of no known kind", noise, false, 0},
      {"a missing file", temp_file(L"probe_missing.wav"), false, 0},
  };
  for (const row_t& r : rows) {
    uint64_t duration = 12345;
    EXPECT_EQ(mf::probe_duration(r.path.c_str(), &duration), r.resolves) << r.what;
    EXPECT_EQ(duration, r.resolves ? r.duration : 12345u) << r.what;
    // The probe closed its session, so the object goes away although the session held its callback (the
    // last reference may leave on the session's event thread a moment later).
    EXPECT_TRUE(g_t::test::wait_until(2000, [] { return mf::CPlayer::live() == 0; })) << r.what;
  }
  ::DeleteFileW(wav.c_str());
  ::DeleteFileW(noise.c_str());
}

}  // namespace
