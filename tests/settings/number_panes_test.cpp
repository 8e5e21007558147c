// The number pages: a stored value shown clamped and written back when the window closes, values stored
// while the field changes, the thread count told to the main windows at once, untranslated memory texts.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "settings/general/config_pain_number.h"
#include "tests/settings/settings_test_support.h"

namespace {

using g_t::config_pain_number_t;
using g_t::config_values_t;

// The four settings are read before a test changes them and put back only after the base's
// TearDown. That way nothing the base still does while closing can overwrite the restored values,
// and write() then puts them back in the file too.
class number_panes_test : public g_t::test::settings_window_test_t {
 protected:
  void SetUp() override {
    settings_window_test_t::SetUp();
    for (size_t i = 0; i < 4; ++i) saved[i] = settings()->*fields[i];
  }
  void TearDown() override {
    settings_window_test_t::TearDown();
    for (size_t i = 0; i < 4; ++i) settings()->*fields[i] = saved[i];
    settings()->write();
  }
  // What a field sends when the user drags it to `value`.
  static void drag(config_pain_number_t* pane, size_t row, int value) {
    // Setting the value is only half of a drag. The pane learns of it through WM_COMMAND, whose
    // wParam is the bare row index (notification code 0) and whose lParam is the field's window.
    pane->fields[row].input->set_value(value);
    ::SendMessageW(pane->hwnd(), WM_COMMAND, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(pane->fields[row].input->hwnd()));
  }
  // Index i means the same setting here and in `saved`, so the saving and restoring loops need no
  // names. A fifth setting needs both arrays and both loop bounds enlarged.
  static constexpr int config_values_t::*fields[4] = {&config_values_t::viewer_preload, &config_values_t::player_pic_time,
                                                     &config_values_t::thumb_thumb_time,
                                                     &config_values_t::filelist_threads_size};
  int saved[4] = {};
};

TEST_F(number_panes_test, a_stored_value_is_shown_clamped_and_written_back_when_the_window_closes) {
  struct case_t {
    const wchar_t* section;
    const wchar_t* key;
    int config_values_t::*field;
    int page;
    // Three stored values lie outside their field's range and move to the nearer limit: 1 rises to
    // 2, 5 rises to 10 and 20 falls to 16. The 0 of player_pic_time is that field's own minimum
    // and must stay 0.
    int stored, shown;
  } cases[] = {
      {L"viewer", L"viewer_preload", &config_values_t::viewer_preload, 8, 1, 2},
      {L"player", L"player_pic_time", &config_values_t::player_pic_time, 19, 0, 0},
      {L"thumb", L"thumb_thumb_time", &config_values_t::thumb_thumb_time, 26, 5, 10},
      {L"filelist", L"filelist_threads_size", &config_values_t::filelist_threads_size, 5, 20, 16},
  };
  // The numbers go straight into the settings, past any field's clamping, and before open(), so
  // the panes start from them.
  for (const case_t& c : cases) settings()->*c.field = c.stored;
  g_t::config_window_t* window = open();
  for (const case_t& c : cases)
    EXPECT_EQ(pane_of<config_pain_number_t>(window, c.page)->fields[0].input->get_value(), c.shown) << c.key;
  delete window;  // no page was ever shown
  const std::wstring ini = settings()->dir() + L"config.ini";
  for (const case_t& c : cases) {
    EXPECT_EQ(settings()->*c.field, c.shown) << c.key;
    // The default of -1 is no expected value, so a key absent from the file fails the test, even
    // where 0 is expected.
    EXPECT_EQ(static_cast<int>(::GetPrivateProfileIntW(c.section, c.key, -1, ini.c_str())), c.shown) << c.key;
  }
}

TEST_F(number_panes_test, values_are_stored_while_dragging_and_the_thread_count_reaches_the_windows_at_once) {
  // A start value of 8 makes both 2 and 16 real changes.
  settings()->filelist_threads_size = 8;
  g_t::config_window_t* window = open();
  auto* threads = pane_of<config_pain_number_t>(window, 5);
  for (int value : {2, 16}) {
    // The count is taken anew for each value, so every single drag has to tell the windows exactly
    // once.
    const int told_before = told.thread_updates;
    drag(threads, 0, value);
    EXPECT_EQ(settings()->filelist_threads_size, value);
    EXPECT_EQ(told.thread_updates, told_before + 1);
  }
  auto* preload = pane_of<config_pain_number_t>(window, 8);
  drag(preload, 0, 42);
  EXPECT_EQ(settings()->viewer_preload, 42);
  // The total of 2 comes from the two thread drags above. The preload drag must add nothing to it.
  EXPECT_EQ(told.thread_updates, 2) << "only the thread count is applied";
}

TEST_F(number_panes_test, the_memory_texts_stand_as_they_are_and_the_fields_keep_their_ranges) {
  g_t::config_window_t* window = open();
  auto* memory = pane_of<config_pain_number_t>(window, 6);
  EXPECT_EQ(window_text(memory->fields[0].label), L"system memory:");
  EXPECT_EQ(window_text(memory->fields[1].label), L"video memory:");
  EXPECT_EQ(window_text(memory->fields[0].unit), L"MB");
  EXPECT_EQ(window_text(memory->fields[1].unit), L"MB");
  // Each entry names a page, a row on it and both limits. {6, 1, 64, 4096}, for example, is the
  // video memory row of the memory page.
  struct case_t {
    int page;
    size_t row;
    int min, max;
  } cases[] = {{5, 0, 1, 16},   {6, 0, 512, 99999}, {6, 1, 64, 4096}, {8, 0, 2, 100},     {8, 1, 2, 20},
               {9, 0, 1, 60},   {10, 0, 100, 1000}, {10, 1, 50, 1000}, {18, 0, 1, 100},   {19, 0, 0, 30000},
               {26, 0, 10, 99999}, {26, 1, 10, 99999}};
  for (const case_t& c : cases) {
    g_t::dragging_input_t* field = pane_of<config_pain_number_t>(window, c.page)->fields[c.row].input.get();
    EXPECT_EQ(field->min, c.min) << c.page;
    EXPECT_EQ(field->max, c.max) << c.page;
  }
}

}  // namespace
