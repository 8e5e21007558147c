// The ten number pages: their settings, ranges and label texts. UI thread.
#include "settings/general/config_pain_number.h"
#include "settings/frame/main_windows.h"

namespace g_t {

using v = config_values_t;

// Defines the concrete number pages, each by passing its window class name, layout and value rows
// to the shared base. A row names the label text, the label's name for error messages, the setting
// and its smallest and largest value. The base does the building, loading and storing; only the
// thread-count page adds a step of its own after a store.
config_pain_filelist_threads_size_t::config_pain_filelist_threads_size_t(main_window_base_t* mw, HWND parent)
    : config_pain_number_t(mw, parent, L"config_pain_filelist_threads_size_t", label_left,
                           {{L"スレッド数:", "th_size_static", &v::filelist_threads_size, 1, 16}}) {}

// Reached after store(), on a field's change as well as on a commit, so the new count is already
// in the settings.
void config_pain_filelist_threads_size_t::apply() { main_windows_t::inst()->update_threads_size(); }

// The one page with the memory layout, so both rows also name their "MB" label. The ranges are 512
// to 99999 for system memory and 64 to 4096 for video memory.
config_pain_filelist_memory_t::config_pain_filelist_memory_t(main_window_base_t* mw, HWND parent)
    : config_pain_number_t(
          mw, parent, L"config_pain_filelist_memory_t", memory,
          {{L"system memory:", "sysmem_static", &v::filelist_sysmem_max, 512, 99999, "sysmem_mb_static"},
           {L"video memory:", "vmem_static", &v::filelist_vmem_max, 64, 4096, "vmem_mb_static"}}) {}

// Two independent rows: nothing here ties the second value to the first.
config_pain_viewer_preload_t::config_pain_viewer_preload_t(main_window_base_t* mw, HWND parent)
    : config_pain_number_t(mw, parent, L"config_pain_viewer_preload_t", label_left,
                           {{L"先読み:", "preload_static", &v::viewer_preload, 2, 100},
                            {L"テクスチャ:", "tex_static", &v::viewer_tex, 2, 20}}) {}

// This page and the next two differ only in class name and setting, so the three time-outs are
// stored separately, each from 1 to 60.
config_pain_viewer_timeout_t::config_pain_viewer_timeout_t(main_window_base_t* mw, HWND parent)
    : config_pain_number_t(mw, parent, L"config_pain_viewer_timeout_t", label_left,
                           {{L"タイムアウト[s]:", "timeout_static", &v::viewer_timeout, 1, 60}}) {}

config_pain_player_timeout_t::config_pain_player_timeout_t(main_window_base_t* mw, HWND parent)
    : config_pain_number_t(mw, parent, L"config_pain_player_timeout_t", label_left,
                           {{L"タイムアウト[s]:", "timeout_static", &v::player_timeout, 1, 60}}) {}

config_pain_susie_timeout_t::config_pain_susie_timeout_t(main_window_base_t* mw, HWND parent)
    : config_pain_number_t(mw, parent, L"config_pain_susie_timeout_t", label_left,
                           {{L"タイムアウト[s]:", "timeout_static", &v::susie_timeout, 1, 60}}) {}

// The zoom is a percentage starting at 100, so the field's range offers no reduction.
config_pain_viewer_lupe_t::config_pain_viewer_lupe_t(main_window_base_t* mw, HWND parent)
    : config_pain_number_t(mw, parent, L"config_pain_viewer_lupe_t", label_left,
                           {{L"倍率[%]:", "zoom_static", &v::viewer_lupe_zoom, 100, 1000},
                            {L"サイズ:", "size_static", &v::viewer_lupe_size, 50, 1000}}) {}

// The range starts at 1, so zero repeats cannot be chosen.
config_pain_anime_pic_t::config_pain_anime_pic_t(main_window_base_t* mw, HWND parent)
    : config_pain_number_t(mw, parent, L"config_pain_anime_pic_t", label_left,
                           {{L"繰り返し回数:", "ap_static", &v::player_anime_pic_repeat, 1, 100}}) {}

// The label gives milliseconds, so the upper end is 30 seconds. Zero is within the range.
config_pain_pic_time_t::config_pain_pic_time_t(main_window_base_t* mw, HWND parent)
    : config_pain_number_t(mw, parent, L"config_pain_pic_time_t", label_left,
                           {{L"表示時間[ms]:", "ap_static", &v::player_pic_time, 0, 30000}}) {}

// These labels are too long to stand beside a field, hence label_above: on a page 500 wide each
// gets 468, with its field on the line below.
config_pain_thumb_time_t::config_pain_thumb_time_t(main_window_base_t* mw, HWND parent)
    : config_pain_number_t(
          mw, parent, L"config_pain_thumb_time_t", label_above,
          {{L"以下の時間経過したらサムネイルをキャッシュする[ms]:", "thu_static", &v::thumb_thumb_time, 10, 99999},
           {L"以下の時間経過したらアーカイブ内のファイルをキャッシュする[ms]:", "arc_static", &v::thumb_archive_time,
            10, 99999}}) {}

}  // namespace g_t
