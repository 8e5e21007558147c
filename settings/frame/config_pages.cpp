// The settings window's page table and its panes' factory. UI thread.
#include "settings/frame/config_pages.h"

#include "settings/player/config_pain_audio.h"
#include "settings/profiles/config_pain_ch_div_profile.h"
#include "settings/general/config_pain_command.h"
#include "settings/player/config_pain_def_ds_filter.h"
#include "settings/general/config_pain_dpi.h"
#include "settings/player/config_pain_ds_filter.h"
#include "settings/general/config_pain_exts.h"
#include "settings/general/config_pain_font.h"
#include "settings/general/config_pain_fullscreen.h"
#include "settings/general/config_pain_key.h"
#include "settings/stores/config_pain_mgr.h"
#include "settings/player/config_pain_susie_priority.h"
#include "settings/general/config_pain_number.h"
#include "settings/general/config_pain_transparent.h"
#include "settings/frame/config_window.h"

namespace g_t {

// Lays the settings window out as data and turns a page number into a live pane. The settings
// window's build_tree adds a root item for each group and hangs each page under the group its row
// names. Its create_panes walks the creation order, calls make_config_pane for each number and
// notes where in the pane list the result landed. The page number ties these together: it is the
// row in config_pages, the value in config_creation_order and the case in the factory, so all
// three have to change together.
const wchar_t* const config_groups[7] = {L"全般", L"ファイラ", L"ツリー", L"ビューア", L"プレイヤー", L"Susieプラグイン",
                                         L"サムネイル"};

// A row's position is its page number: the first row is page 0 and the channel divider's is page
// 21, which config_window_t::profile_page repeats. Inserting a row shifts the numbers after it, so
// the factory's cases, the creation order and that constant have to follow. A label does not
// identify a page: rows 9, 13 and 22 share one, told apart by groups 3, 4 and 5.
const config_page_t config_pages[27] = {
    {0, L"フォント", L"config_pain_font_t"},
    {0, L"DPI", L"config_pain_dpi_t"},
    {0, L"半透明効果", L"config_pain_transparent_t"},
    {0, L"キー設定", L"config_pain_key_t"},
    {0, L"外部コマンド", L"config_pain_command_t"},
    {1, L"サムネイル読み込み", L"config_pain_filelist_threads_size_t"},
    {1, L"メモリー制限", L"config_pain_filelist_memory_t"},
    {2, L"ピンの管理", L"config_pain_tree_pin_mgr_t"},
    {3, L"先読み", L"config_pain_viewer_preload_t"},
    {3, L"タイムアウト", L"config_pain_viewer_timeout_t"},
    {3, L"ルーペ", L"config_pain_viewer_lupe_t"},
    {3, L"ブックマークの管理", L"config_pain_viewer_bm_mgr_t"},
    {3, L"レジュームパスの管理", L"config_pain_viewer_cm_mgr_t"},
    {4, L"タイムアウト", L"config_pain_player_timeout_t"},
    {4, L"フルスクリーン解除", L"config_pain_player_is_exit_fullscreen_t"},
    {4, L"DSフィルタプロファイル", L"config_pain_player_def_ds_filter_t"},
    {4, L"DSフィルタプロファイルの編集", L"config_pain_player_ds_filter_t"},
    {4, L"オーディオ出力", L"config_pain_audio_t"},
    {4, L"アニメーション画像", L"config_pain_anime_pic_t"},
    {4, L"静止画", L"config_pain_pic_time_t"},
    {4, L"拡張子", L"config_pain_player_exts_t"},
    {4, L"チャンネルディバイダー", L"config_pain_ch_div_profile_t"},
    {5, L"タイムアウト", L"config_pain_susie_timeout_t"},
    {5, L"優先順位", L"config_pain_susie_priority_t"},
    {5, L"拡張子", L"config_pain_susie_exts_t"},
    {6, L"管理", L"config_pain_thumb_mgr_t"},
    {6, L"キャッシュまでの時間", L"config_pain_thumb_time_t"},
};

// Audio output is made before the filter profiles, and thumbnail timing before the thumbnail manager.
const int config_creation_order[27] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                       14, 17, 15, 16, 18, 19, 20, 21, 22, 23, 24, 26, 25};

// The caller owns the pane. The frame's window must exist by now, because its handle becomes the
// pane's parent; that is why the config_window_t constructor runs create_frame before
// create_panes.
std::unique_ptr<config_pane_t> make_config_pane(int page, main_window_base_t* mw, config_window_t* window) {
  HWND parent = window->hwnd();
  // The order of the cases has no effect; config_creation_order decides what is built when. Its
  // entry 15 is 17, so page 17 becomes pane 15, and pages 15 and 16 become panes 16 and 17.
  switch (page) {
    case 0:
      return std::make_unique<config_pain_font_t>(mw, parent);
    case 1:
      // This pane takes the settings window itself: it asks it for the parent handle and keeps the
      // pointer.
      return std::make_unique<config_pain_dpi_t>(mw, window);
    case 2:
      return std::make_unique<config_pain_transparent_t>(mw, window);
    case 3:
      return std::make_unique<config_pain_key_t>(mw, window);
    case 4:
      return std::make_unique<config_pain_command_t>(mw, parent);
    case 5:
      return std::make_unique<config_pain_filelist_threads_size_t>(mw, parent);
    case 6:
      return std::make_unique<config_pain_filelist_memory_t>(mw, parent);
    case 7:
      return std::make_unique<config_pain_tree_pin_mgr_t>(mw, parent);
    case 8:
      return std::make_unique<config_pain_viewer_preload_t>(mw, parent);
    case 9:
      return std::make_unique<config_pain_viewer_timeout_t>(mw, parent);
    case 10:
      return std::make_unique<config_pain_viewer_lupe_t>(mw, parent);
    case 11:
      return std::make_unique<config_pain_viewer_bm_mgr_t>(mw, parent);
    case 12:
      return std::make_unique<config_pain_viewer_cm_mgr_t>(mw, parent);
    case 13:
      return std::make_unique<config_pain_player_timeout_t>(mw, parent);
    case 14:
      return std::make_unique<config_pain_player_is_exit_fullscreen_t>(mw, parent);
    case 15:
      return std::make_unique<config_pain_player_def_ds_filter_t>(mw, parent);
    case 16:
      return std::make_unique<config_pain_player_ds_filter_t>(mw, parent);
    case 17:
      return std::make_unique<config_pain_audio_t>(mw, parent);
    case 20:
      return std::make_unique<config_pain_player_exts_t>(mw, parent);
    case 22:
      return std::make_unique<config_pain_susie_timeout_t>(mw, parent);
    case 23:
      return std::make_unique<config_pain_susie_priority_t>(mw, parent);
    case 24:
      return std::make_unique<config_pain_susie_exts_t>(mw, parent);
    case 25:
      return std::make_unique<config_pain_thumb_mgr_t>(mw, parent);
    case 26:
      return std::make_unique<config_pain_thumb_time_t>(mw, parent);
    case 18:
      return std::make_unique<config_pain_anime_pic_t>(mw, parent);
    case 19:
      return std::make_unique<config_pain_pic_time_t>(mw, parent);
    case 21:
      return std::make_unique<config_pain_ch_div_profile_t>(mw, window);
    default:
      // Pages 0 to 26 have cases of their own, so only a number outside the table arrives here. It
      // still gets a real pane, because create_panes calls hwnd() on the result without a null
      // test.
      return std::make_unique<config_pain_empty_t>(mw, parent, L"config_pain_empty_t");
  }
}

}  // namespace g_t
