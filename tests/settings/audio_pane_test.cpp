// The audio-output page over the session's two null sinks: the order of the list, the first selection by
// the stored name and the take-over flag, and what the commit stores.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/settings/output_names.h"
#include "settings/player/config_pain_audio.h"
#include "tests/settings/settings_test_support.h"

namespace {

using g_t::config_pain_audio_t;

// The fixture tests put an output name and a take-over flag into the settings, open the window,
// read the page's combo box through window messages, and send the commit message to see what comes
// back into the settings. The settings have to be in place before the window opens, because the
// first selection is made from them. What the owning player reports comes from `told`, which a
// test fills before a commit. The last test needs no window and checks the function that builds
// the entries.
constexpr int audio_page = 17;

class audio_pane_test : public g_t::test::settings_window_test_t {
 protected:
  void SetUp() override {
    settings_window_test_t::SetUp();
    saved_output = settings()->player_audio_output;
    saved_take_over = settings()->player_audio_output_take_over;
    // One known profile gives the list a last entry the tests can recognise. It is pushed at the
    // end, so the pop_back in TearDown takes this one off again.
    auto profile = std::make_unique<ch_div_params_t>();
    profile->name = L"two way profile";
    settings()->ch_div_params.push_back(std::move(profile));
  }
  void TearDown() override {
    settings_window_test_t::TearDown();
    // The restore follows the base teardown, so a value committed while a window closes there
    // cannot replace the restored ones; write() then puts them into the file.
    settings()->ch_div_params.pop_back();
    settings()->player_audio_output = saved_output;
    settings()->player_audio_output_take_over = saved_take_over;
    settings()->write();
  }
  config_pain_audio_t* open_pane(const std::wstring& stored, int take_over) {
    settings()->player_audio_output = stored;
    settings()->player_audio_output_take_over = take_over;
    window = open();
    return pane_of<config_pain_audio_t>(window, audio_page);
  }
  static std::vector<std::wstring> entries(config_pain_audio_t* pane) {
    std::vector<std::wstring> texts;
    const int count = static_cast<int>(::SendMessageW(pane->combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // CB_GETLBTEXT is given no buffer size, so an entry may have at most 511 characters here.
      // The zero fill makes a failed read an empty text.
      wchar_t text[512] = {};
      ::SendMessageW(pane->combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      texts.push_back(text);
    }
    return texts;
  }
  static int selected(config_pain_audio_t* pane) {
    // Without a selection this is CB_ERR, which is -1, so callers check it before they use it as
    // an index.
    return static_cast<int>(::SendMessageW(pane->combo, CB_GETCURSEL, 0, 0));
  }
  // SendMessageW returns after the page has handled the commit, so the settings can be checked on
  // the next line.
  static void commit(config_pain_audio_t* pane) { ::SendMessageW(pane->hwnd(), g_t::pane_commit_message, 0, 0); }
  static int index_of(const std::vector<std::wstring>& list, const std::wstring& text) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == text) return static_cast<int>(i);
    return -1;
  }

  g_t::config_window_t* window = nullptr;
  std::wstring saved_output;
  int saved_take_over = 1;
};

TEST_F(audio_pane_test, the_list_holds_take_over_then_direct_sound_renderers_then_both_wasapi_modes_then_profiles) {
  config_pain_audio_t* pane = open_pane(L"", 1);
  const std::vector<std::wstring> list = entries(pane);
  // Six is take-over, two sinks in two modes each, and the profile: 1 + 4 + 1. The DirectSound
  // renderers are not in that sum and get their own check below.
  ASSERT_GE(list.size(), 6u);
  EXPECT_EQ(list[0], L"前回終了時を受け継ぐ");
  EXPECT_EQ(window_text(pane->label), L"デフォルトのオーディオ出力:");
  // `at` ends on the first WASAPI entry. With a single renderer it goes from 1 to 2, so a value
  // still at 1 means that no renderer was listed.
  size_t at = 1;
  for (; at < list.size() && !list[at].starts_with(L"Wasapi"); ++at)
    EXPECT_TRUE(g_t::holds_direct_sound(list[at])) << testing::PrintToString(list[at]);
  EXPECT_GT(at, 1u) << "Wine's DirectSound renderers are listed";
  for (const wchar_t* sink : {L"velkin_stereo", L"velkin_7_1"}) {
    const int shared = index_of(list, std::wstring(L"Wasapi: ") + sink);
    // An assertion that stops the test, because a missing sink gives -1 and the next line would
    // then compare entry 0.
    ASSERT_GE(shared, static_cast<int>(at)) << testing::PrintToString(sink);
    EXPECT_EQ(list[shared + 1], std::wstring(L"Wasapi-E: ") + sink);
  }
  EXPECT_EQ(list.back(), L"two way profile");
  for (size_t i = at; i + 1 < list.size(); ++i) EXPECT_TRUE(list[i].starts_with(L"Wasapi")) << i;
}

TEST_F(audio_pane_test, the_stored_name_and_the_flag_choose_the_first_selection_and_the_commit_stores_the_entry) {
  // The flag wins over a stored name that is in the list (row 1), and an empty name selects
  // take-over even with flag 0, after which the commit sets the flag to 1 (row 2). Names match in
  // any case, and the commit stores the list's spelling (rows 3 and 4). An output that is not
  // present is kept as an entry of its own (row 5).
  struct case_t {
    const wchar_t* stored;
    int take_over;
    const wchar_t* shown;     // the selected entry's text
    bool appended;            // the stored name stands as an extra last entry
    const wchar_t* committed;
    int committed_flag;
  } cases[] = {
      {L"Wasapi: velkin_stereo", 1, L"前回終了時を受け継ぐ", false, L"Wasapi: velkin_stereo", 1},
      {L"", 0, L"前回終了時を受け継ぐ", false, L"", 1},
      {L"wasapi-e: VELKIN_7_1", 0, L"Wasapi-E: velkin_7_1", false, L"Wasapi-E: velkin_7_1", 0},
      {L"TWO WAY PROFILE", 0, L"two way profile", false, L"two way profile", 0},
      {L"Wasapi: unplugged speakers", 0, L"Wasapi: unplugged speakers", true, L"Wasapi: unplugged speakers", 0},
  };
  for (const case_t& c : cases) {
    config_pain_audio_t* pane = open_pane(c.stored, c.take_over);
    const std::vector<std::wstring> list = entries(pane);
    ASSERT_GE(selected(pane), 0) << testing::PrintToString(c.stored);
    EXPECT_EQ(list[selected(pane)], c.shown) << testing::PrintToString(c.stored);
    // An appended name stands after the profile. For "TWO WAY PROFILE" the selection is the last
    // entry as well, but that entry is the profile, so the second half of the condition makes the
    // result false.
    EXPECT_EQ(selected(pane) == static_cast<int>(list.size()) - 1 && list.back() != L"two way profile", c.appended)
        << testing::PrintToString(c.stored);
    commit(pane);
    EXPECT_EQ(settings()->player_audio_output, c.committed) << testing::PrintToString(c.stored);
    EXPECT_EQ(settings()->player_audio_output_take_over, c.committed_flag) << testing::PrintToString(c.stored);
    delete window;
  }
}

TEST_F(audio_pane_test, a_take_over_commit_stores_the_output_the_owning_player_uses_or_keeps_the_name) {
  config_pain_audio_t* pane = open_pane(L"Wasapi: velkin_stereo", 1);
  told.has_outputs = false;
  commit(pane);
  EXPECT_EQ(settings()->player_audio_output, L"Wasapi: velkin_stereo") << "the player has no list yet";
  EXPECT_EQ(settings()->player_audio_output_take_over, 1);
  told.has_outputs = true;
  // Differs from the stored name in both mode and sink, so the check shows that the name came from
  // the player.
  told.output_in_use = L"Wasapi-E: velkin_7_1";
  commit(pane);
  EXPECT_EQ(settings()->player_audio_output, L"Wasapi-E: velkin_7_1");
  // Choosing an entry and back to take-over: the flag follows the choice.
  ::SendMessageW(pane->combo, CB_SETCURSEL, 1, 0);
  // CB_SETCURSEL sends the page no CBN_SELCHANGE, so the commit has to read the selection from the
  // combo box itself.
  commit(pane);
  EXPECT_EQ(settings()->player_audio_output_take_over, 0);
}

TEST(audio_pane_no_sound_server_test, without_a_sound_server_the_page_lists_no_wasapi_output) {
  wchar_t flag[8] = {};
  // The result is 0 when the variable is not set. A value too long for the buffer returns the size
  // it needs, which is not 0 and so still counts as set.
  if (!::GetEnvironmentVariableW(L"VELKIN_NO_SOUND_SERVER", flag, 8)) GTEST_SKIP() << "run by its own ctest entry";
  g_t::test::init_com();
  for (const std::wstring& name :
       config_pain_audio_t::output_entries(g_t::list_renderer_names(), g_t::list_endpoint_names(), {}))
    EXPECT_FALSE(name.starts_with(L"Wasapi")) << testing::PrintToString(name);
}

}  // namespace
