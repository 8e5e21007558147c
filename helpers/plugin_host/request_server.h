// The plug-in host's request server: commands 0 to 12 of the sandbox pipe, one at a time on the
// request thread, each armed with the watchdog once the main program has set a time-out.
#pragma once
#include <windows.h>

#include <cstdint>

#include "helpers/plugin_host/host_pipe.h"
#include "helpers/plugin_host/plugin_list.h"

namespace g_t {

enum sandbox_command_t : int32_t {
  cmd_set_priority = 0,
  cmd_ping = 1,
  cmd_get_picture = 2,
  cmd_get_archive_info = 3,
  cmd_get_file = 4,
  cmd_get_file_file = 5,
  cmd_is_import_supported = 6,
  cmd_get_thumb_sf = 7,
  cmd_get_picture_size = 8,
  cmd_get_archive_exts = 9,
  cmd_get_import_exts = 10,
  cmd_configuration_dlg = 11,
  cmd_set_timeout = 12,
};

struct host_t {
  host_pipe_t pipe;
  plugin_list_t& list;
  uint32_t request_timeout = 0;
  bool timeout_set = false;  // no request has a deadline before the main program sets one
  HWND owner_window = nullptr;
};

// Serves requests until the pipe ends (normal exit) or the main program is gone (quick exit).
[[noreturn]] void serve_requests(host_t& host);

// One request of each kind, its code already read.
void serve_set_priority(host_t& host);
void serve_ping(host_t& host);
void serve_get_picture(host_t& host);
void serve_get_archive_info(host_t& host);
void serve_get_file(host_t& host);
void serve_get_file_file(host_t& host);
void serve_is_import_supported(host_t& host);
void serve_get_thumb_sf(host_t& host);
void serve_get_picture_size(host_t& host);
void serve_get_exts(host_t& host, bool archives);
void serve_configuration_dlg(host_t& host);
void serve_set_timeout(host_t& host);

}  // namespace g_t
