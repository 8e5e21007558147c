// The real playback program driven by the player client: a generated WAV plays into the session's
// null sink through a DirectSound renderer, the poll follows it, and terminate leaves no child. Test
// thread, which plays the main program (application window and mutex of the sandbox's name).
#include <gtest/gtest.h>

#include "tests/player/process_support.h"
#include "tests/support/process.h"

namespace {

using namespace player_test;
using g_t::test::wait_until;

TEST(player_process_real, a_generated_wav_plays_on_the_null_sink) {
  real_player_box_t run("pp_real", 2.0);
  process_ptr_t p(new process_t(run.options()));
  g_t::handle_t child = open_process(p->process_id());
  playback_test::video_window_t video;
  p->set_window(video.handle());
  p->set_ds_filter(nullptr);
  const player_audio_output_t output(playback_test::test_sink_renderer);
  ASSERT_TRUE(p->set_audio_output(&output));
  ASSERT_TRUE(p->set_path(run.wav.c_str()));
  ASSERT_TRUE(p->init_graph());
  ASSERT_TRUE(p->play());  // with its poll
  EXPECT_EQ(p->duration, 20u);
  const unsigned first = p->position;
  EXPECT_NE(first, 0xFFFFFFFFu);
  EXPECT_TRUE(wait_until(10000, [&] {
    p->update();
    return p->position > first && p->position < 20u;
  }));
  EXPECT_EQ(p->state, 2);
  EXPECT_EQ(p->audio_dev_type, 0);

  p->terminate();
  EXPECT_TRUE(ended(child, 0));
}

}  // namespace
