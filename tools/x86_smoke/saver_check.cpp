// 32-bit smoke check of the saver: this program plays the main program's end of the pipe, starts the
// real saver, sends a blob of every kind and reads the state files it writes. Main thread.
#include <windows.h>

#include <string>

#include "core/clients/saver_pipe.h"
#include "tests/helpers/saver_support.h"
#include "tools/x86_smoke/smoke_check.h"

namespace {

using g_t::smoke::check_report_t;
using g_t::smoke::emulated_process_ms;
namespace test = g_t::test;

bool send(g_t::saver_pipe_t& pipe, uint32_t kind, const std::string& blob) {
  return pipe.exchange(kind, reinterpret_cast<const uint8_t*>(blob.data()), static_cast<uint32_t>(blob.size()));
}

}  // namespace

int wmain() {
  check_report_t report;
  test::sandbox_t box("x86_saver");
  // Once connected, the saver answers within seconds even emulated: a stalled exchange fails sooner.
  g_t::saver_pipe_t pipe(test::saver_pipe_name(box), box.install(L"velkin_player_saver.exe"), emulated_process_ms,
                         emulated_process_ms / 2);
  if (!report.check(pipe.reset(), "the saver starts and connects to its pipe")) return report.exit_code();
  g_t::handle_t process = test::open_process(pipe.process_id());

  // The playlist is larger than the pipe holds; the pins are sent twice and only the newer counts.
  std::string blobs[5] = {std::string(6 * 1024 * 1024, 'p'), "pins", "everything items", "viewer cm", "viewer bm"};
  bool all_answered = send(pipe, 1, "older pins");
  for (uint32_t kind = 0; kind < 5; ++kind) all_answered = send(pipe, kind, blobs[kind]) && all_answered;
  report.check(all_answered, "the saver answers a blob of every kind");

  pipe.close();
  DWORD code = 99;
  report.check(test::wait_exit(process, emulated_process_ms, &code) && code == 0,
               "the saver ends with 0 when its pipe ends");
  bool all_written = true;
  for (uint32_t kind = 0; kind < 5; ++kind)
    all_written = test::read_file_bytes(box.user_dir() + test::state_files[kind]) == blobs[kind] && all_written;
  report.check(all_written, "the saver writes the newest blob of each kind into its state file");
  report.check(test::tmp_files(box).empty(), "the saver leaves no temporary files");
  return report.exit_code();
}
