// Every target the hostile-input programs know, one maker each; a program's target list names the
// ones it links. Adding a target: a maker here, its file, and a line in a list.
#pragma once
#include <memory>

#include "tools/fuzz/fuzz_target.h"

namespace g_t::fuzz {

// Files, and the one reply block, read in process.
std::unique_ptr<target_t> make_chd_target();
std::unique_ptr<target_t> make_audio_output_target();
std::unique_ptr<target_t> make_config_ini_target();
std::unique_ptr<target_t> make_keys_ini_target();
std::unique_ptr<target_t> make_ds_filters_ini_target();
std::unique_ptr<target_t> make_lang_target();
std::unique_ptr<target_t> make_playlist_bin_target();
std::unique_ptr<target_t> make_ev_items_bin_target();
std::unique_ptr<target_t> make_pin_bin_target();
std::unique_ptr<target_t> make_viewer_cm_bin_target();
std::unique_ptr<target_t> make_viewer_bm_bin_target();
std::unique_ptr<target_t> make_thumb_cache_target();
std::unique_ptr<target_t> make_config_ch_div_ini_target();
std::unique_ptr<target_t> make_everything_list_target();

// Requests a real program takes over its pipe.
std::unique_ptr<target_t> make_saver_requests_target();
std::unique_ptr<target_t> make_plugin_host_requests_target();
std::unique_ptr<target_t> make_player_requests_target();
std::unique_ptr<target_t> make_renderer_requests_target();

// Replies a client takes from a peer that stands in for the program it talks to.
std::unique_ptr<target_t> make_plugin_host_client_target();
std::unique_ptr<target_t> make_zip_helper_link_target();
std::unique_ptr<target_t> make_player_client_target();
std::unique_ptr<target_t> make_renderer_client_target();

}  // namespace g_t::fuzz
