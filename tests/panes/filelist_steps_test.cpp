// The file-list view's own steps around its input and lifetime: the row animation's timer across a mode
// change, what a reset forgets, the editors' font across a DPI change, the report cells' tooltips, the
// zoom gesture, status texts from the language table and the size a new pane starts with.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "core/settings/config_params.h"
#include "panes/filelist/view/file_format.h"
#include "panes/filelist/pane/filelist_tool_window.h"
#include "tests/panes/filelist_view_support.h"
#include "ui/device/language.h"
#include "ui/dnd/statusbar.h"
#include "ui/widgets/ui_clock.h"

namespace g_t::test {
namespace {

using view_t = filelist_view_t;

// The language table holds `entries` while it lives, and nothing of them afterwards.
struct language_file_t {
  // The table belongs to the one shared language_t, so entries loaded here reach the whole
  // program. Keep an object of this type in the smallest block that needs its texts.
  explicit language_file_t(const wchar_t* entries) { language_t::inst()->read(entries); }
  ~language_file_t() { language_t::inst()->read(L""); }
};

// FILETIME holds its 64 bits as two halves, low one first. The first cast drops the upper 32 bits
// and the shift brings them down for the second.
std::wstring file_time(uint64_t t) {
  wchar_t text[100];
  format_file_time(text, 100, FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)});
  return text;
}

// Each row of the table builds a pane of its own, so view state does not pass from one row to the
// next; settings, clock and language table are shared by the process and are put back by the rows
// that change them.
TEST(filelist_view_steps, each_leaves_the_view_as_the_next_user_expects) {
  struct row_t {
    const char* what;
    std::function<void()> check;
  };
  const row_t rows[] = {
      {"list mode ends the repaint timer of animating icon rows",
       [] {
         // Static, because only a lambda without captures converts to the plain function pointer
         // g_ui_clock. The clock stands still at 5000, so the animation cannot run out between the
         // paint and the mode change.
         static DWORD now = 5000;
         DWORD (*saved_clock)() = g_ui_clock;
         g_ui_clock = [] { return now; };
         filelist_run_t run;
         run.place_view(600, 900);
         view_t* v = run.view();
         item_t* item = make_item(L"a.jpg");
         give_thumb(item, 256, 256, all_red);
         run.list({item});
         // This paint comes before the height change, so that the next one finds an earlier row
         // height to move away from.
         paint_view(v);
         item->thumb_h = 512;  // the row heads for twice the size
         paint_view(v);
         ASSERT_TRUE(v->repaint_timer_on) << "the row animates";
         v->set_mode(view_t::list_mode);
         EXPECT_FALSE(v->repaint_timer_on);
         // KillTimer fails when the window has no such timer, so this asks Windows itself, where
         // the line above reads only the view's own flag.
         EXPECT_FALSE(::KillTimer(v->hwnd(), view_t::repaint_timer_id)) << "no timer left to kill";
         g_ui_clock = saved_clock;
       }},
      {"a reset forgets the last user's input",
       [] {
         filelist_run_t run;
         view_t* v = run.view();
         run.list({make_item(L"a"), make_item(L"b")});
         // The editor windows have to exist before text can be put in them.
         v->make_name_editors();
         ::SetWindowTextW(v->name_editor, L"typed");
         ::SetWindowTextW(v->name_editor_h_scroll, L"typed");
         // The values set from here on all differ from those expected after the reset, so a field
         // that the reset skips fails its check.
         v->edit_text = L"old name";
         v->type_ahead = L"ab";
         v->type_ahead_time = 1234;
         v->wheel_rest = 60;
         v->wheel_dir = -1;
         v->press_state = view_t::hit_name;
         v->press_index = 1;
         v->double_clicked = 1;
         v->drop_index = 1;
         v->pan_start = v->pan_start_pos = {5, 6};
         v->zoom_start_distance = v->zoom_start_pos = 7;
         v->reset();
         // Starts as a question mark, so an empty text below must have been written by the call.
         wchar_t text[16] = L"?";
         ::GetWindowTextW(v->name_editor, text, 16);
         EXPECT_STREQ(text, L"");
         ::GetWindowTextW(v->name_editor_h_scroll, text, 16);
         EXPECT_STREQ(text, L"");
         EXPECT_EQ(v->edit_index, -1);
         EXPECT_EQ(v->edit_text, L"");
         EXPECT_EQ(v->type_ahead, L"");
         EXPECT_EQ(v->type_ahead_time, 0u);
         EXPECT_EQ(v->wheel_rest, 0);
         EXPECT_EQ(v->wheel_dir, 0);
         EXPECT_EQ(v->press_state, view_t::hit_outside);
         EXPECT_EQ(v->press_index, -1);
         EXPECT_EQ(v->double_clicked, 0);
         EXPECT_EQ(v->drop_index, -1);
         // Before the reset this sum is 5 + 6 + 5 + 6 = 22, and the next one is 14.
         EXPECT_EQ(v->pan_start.x + v->pan_start.y + v->pan_start_pos.x + v->pan_start_pos.y, 0);
         EXPECT_EQ(v->zoom_start_distance + v->zoom_start_pos, 0);
       }},
      {"after a DPI change both name editors use the live font",
       [] {
         filelist_run_t run;
         view_t* v = run.view();
         // The editors are made before the DPI changes, so they first hold the old font and must
         // be handed the new one.
         v->make_name_editors();
         v->change_dpi(144);
         // WM_GETFONT returns the handle the control was last given. An editor that was not told
         // of the new font would still name the old one.
         for (HWND editor : {v->name_editor, v->name_editor_h_scroll})
           EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(editor, WM_GETFONT, 0, 0)), v->font.get());
         v->change_dpi(96);
       }},
      {"shortened folder, modified and created cells have tooltips",
       [] {
         filelist_run_t run;
         view_t* v = run.view();
         item_t* item = make_item(L"a.txt");
         item->written = 133546001400000000ULL;
         // File times count units of 100 ns, so 864000000000 of them are 86400 seconds: the item
         // was created one day before it was written.
         item->created = 133546001400000000ULL - 864000000000ULL;
         item->info_done = 1;
         run.list({item});
         v->set_mode(view_t::report_mode);
         EXPECT_EQ(v->hover_tip(view_t::hit_folder, 0), L"") << "a cell shown whole has none";
         item->folder_clipped = item->written_clipped = item->created_clipped = 1;
         // The folder is the item's path without its last part, as make_item puts each item under
         // the same directory.
         EXPECT_EQ(v->hover_tip(view_t::hit_folder, 0), L"C:\\t");
         EXPECT_EQ(v->hover_tip(view_t::hit_written, 0), file_time(item->written));
         EXPECT_EQ(v->hover_tip(view_t::hit_created, 0), file_time(item->created));
         // Were the two texts equal, the checks above could not tell a mix-up of the two columns.
         EXPECT_NE(file_time(item->written), file_time(item->created));
       }},
      {"a zoom gesture in icon mode moves the size slider, which sets the size",
       [] {
         filelist_run_t run;
         view_t* v = run.view();
         trackbar_t* slider = run.pane->tool_window->trackbar.get();
         const int start = slider->pos;
         GESTUREINFO info = {sizeof info};
         info.dwID = GID_ZOOM;
         info.dwFlags = GF_BEGIN;
         // For a zoom gesture this is the distance between the fingers. The beginning message
         // fixes 300 as the distance that later ones are measured from.
         info.ullArguments = 300;
         v->on_zoom_gesture(info);
         info.dwFlags = 0;
         info.ullArguments = 300 + 2 * 120;  // two slider steps wider
         v->on_zoom_gesture(info);
         EXPECT_EQ(slider->pos, start + 2);
         EXPECT_EQ(v->thumb_size, filelist_tool_window_t::sizes[start + 2]);
         v->set_mode(view_t::list_mode);
         // In icon mode this distance would mean four steps from the start, so a slider still at
         // two shows that the message was ignored.
         info.ullArguments = 300 + 4 * 120;
         v->on_zoom_gesture(info);
         EXPECT_EQ(slider->pos, start + 2) << "list mode has no sizes to zoom";
       }},
      {"status texts follow the language file; a translation that is no one-number format is not used",
       [] {
         filelist_run_t run;
         view_t* v = run.view();
         run.list({make_item(L"a"), make_item(L"b", true)});
         // The selected item is the folder, so the selection text is a bare count with no size
         // after it.
         v->select_item(1, false, false, false);
         auto& panes = run.pane->statusbar->panes;
         {
           // The first key has no number in it: the count is put in front, giving "1 items
           // selected". The second key carries the %d itself.
           language_file_t texts(L"個のアイテムを選択=items selected;%d 個のアイテム=%d items;");
           v->update_statusbar();
           EXPECT_EQ(panes[0].text, L"1 items selected");
           EXPECT_EQ(panes[1].text, L"2 items");
         }
         {
           // Formatting the count with %s would read an integer as a pointer, so the built-in text
           // has to be used instead.
           language_file_t texts(L"%d 個のアイテム=%s items;");
           v->update_statusbar();
           EXPECT_EQ(panes[1].text, L"2 個のアイテム");
         }
         {
           // Two %d would read an argument that is not passed, since there is only the one count.
           language_file_t texts(L"%d 個のアイテム=%d of %d items;");
           v->update_statusbar();
           EXPECT_EQ(panes[1].text, L"2 個のアイテム");
         }
       }},
      {"a pane built with slider position 3 lays out 128-pixel cells",
       [] {
         config_params_t* config = config_params_t::inst();
         const int saved = config->filelist_pos;
         {
           filelist_run_t run;
           // The order matters: were the old pane still alive when the setting becomes 3, its end
           // would overwrite the 3 before the new pane reads it.
           run.pane.reset();  // writes its own position back
           config->filelist_pos = 3;
           run.pane = std::make_unique<filelist_window_t>(&run.host);
           // The run ended the loaders of its first view only, so the new view's need ending too.
           run.view()->end_loaders();
           EXPECT_EQ(run.pane->tool_window->trackbar->pos, 3);
           EXPECT_EQ(run.view()->thumb_size, 128);
         }
         // Restored after the inner block, because the second pane also writes its position when
         // the run ends there.
         config->filelist_pos = saved;
       }},
  };
  // A failed ASSERT inside a check leaves only that lambda, so the remaining rows still run; the
  // trace names the row in any failure.
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    row.check();
  }
}

}  // namespace
}  // namespace g_t::test
