// The targets of the main program's hostile-input program: its files first, then its pipes.
#include "tools/fuzz/fuzz_targets.h"

namespace g_t::fuzz {

// The order here is the order of the runs, the table rows and the --list output. The list is built
// before the guards and COM are set up, and for --list too, so a target's costly setup belongs in
// open(), which only a run calls.
target_list_t make_targets() {
  target_list_t targets;
  targets.push_back(make_chd_target());
  targets.push_back(make_audio_output_target());
  targets.push_back(make_config_ini_target());
  targets.push_back(make_keys_ini_target());
  targets.push_back(make_ds_filters_ini_target());
  targets.push_back(make_lang_target());
  targets.push_back(make_playlist_bin_target());
  targets.push_back(make_ev_items_bin_target());
  targets.push_back(make_pin_bin_target());
  targets.push_back(make_viewer_cm_bin_target());
  targets.push_back(make_viewer_bm_bin_target());
  targets.push_back(make_thumb_cache_target());
  targets.push_back(make_everything_list_target());
  // Position does not make a target a pipe target: "files" and "pipes" go by each one's is_pipe(),
  // which also picks its input count.
  targets.push_back(make_saver_requests_target());
  targets.push_back(make_plugin_host_requests_target());
  targets.push_back(make_player_requests_target());
  targets.push_back(make_renderer_requests_target());
  targets.push_back(make_plugin_host_client_target());
  targets.push_back(make_zip_helper_link_target());
  targets.push_back(make_player_client_target());
  targets.push_back(make_renderer_client_target());
  return targets;
}

}  // namespace g_t::fuzz
