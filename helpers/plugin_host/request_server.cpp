// The request loop with its watchdog and liveness checks. Request thread.
#include "helpers/plugin_host/request_server.h"

#include "core/base/trace.h"
#include "core/child/child_process.h"

namespace g_t {
namespace {

// A request past its deadline ends the host at once; the main program sees the pipe break.
watchdog_t& get_watchdog() {
  static watchdog_t* dog = new watchdog_t([] { quick_exit_process(0); });
  return *dog;
}

// Whether a request runs under the watchdog. The configuration dialog is the user's for as long as
// they like; set_timeout and unknown codes do no work.
bool is_watched(int32_t code) { return code >= cmd_set_priority && code <= cmd_get_import_exts; }

void serve(host_t& host, int32_t code) {
  switch (code) {
    case cmd_set_priority: serve_set_priority(host); break;
    case cmd_ping: serve_ping(host); break;
    case cmd_get_picture: serve_get_picture(host); break;
    case cmd_get_archive_info: serve_get_archive_info(host); break;
    case cmd_get_file: serve_get_file(host); break;
    case cmd_get_file_file: serve_get_file_file(host); break;
    case cmd_is_import_supported: serve_is_import_supported(host); break;
    case cmd_get_thumb_sf: serve_get_thumb_sf(host); break;
    case cmd_get_picture_size: serve_get_picture_size(host); break;
    case cmd_get_archive_exts: serve_get_exts(host, true); break;
    case cmd_get_import_exts: serve_get_exts(host, false); break;
    case cmd_configuration_dlg: serve_configuration_dlg(host); break;
    case cmd_set_timeout: serve_set_timeout(host); break;
    default: break;  // consumed without a reply; the next four bytes are the next code
  }
}

}  // namespace

void serve_requests(host_t& host) {
  if (!is_app_alive()) quick_exit_process(0);
  for (;;) {
    int32_t code = 0;
    if (!host.pipe.read_code(code)) host_pipe_t::broken();
    bool watched = is_watched(code) && host.timeout_set;
    int32_t seq = watched ? get_watchdog().arm(host.request_timeout) : 0;
    serve(host, code);
    if (watched) get_watchdog().finish(seq);
    if (!is_app_alive()) quick_exit_process(0);
  }
}

void serve_ping(host_t& host) { host.pipe.write_i32(0); }

void serve_set_timeout(host_t& host) {
  host.request_timeout = static_cast<uint32_t>(host.pipe.read_i32());
  host.timeout_set = true;
}

}  // namespace g_t
