// The saver process, started for real from a sandbox, with the test acting as the main program.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/clients/saver_pipe.h"
#include "tests/helpers/saver_support.h"
#include "tests/support/process.h"

namespace {

using namespace g_t::test;

// A sandbox with the real saver installed, started and connected to the test's end of the pipe.
struct saver_run_t {
  sandbox_t box;
  g_t::saver_pipe_t pipe;
  g_t::handle_t process;

  explicit saver_run_t(const char* label)
      : box(label), pipe(saver_pipe_name(box), box.install(L"velkin_player_saver.exe"), 10000, 10000) {}

  void start() {
    ASSERT_TRUE(pipe.reset());
    process = open_process(pipe.process_id());
  }
  std::wstring path(const wchar_t* name) const { return box.user_dir() + name; }
  std::string file(const wchar_t* name) const { return read_file_bytes(path(name)); }
  void send(uint32_t kind, const std::string& blob) {
    EXPECT_TRUE(pipe.exchange(kind, reinterpret_cast<const uint8_t*>(blob.data()), static_cast<uint32_t>(blob.size())))
        << "kind " << kind;
  }
  // Ends the pipe as the main program does at exit and waits for the saver to finish.
  void end_and_wait_exit() {
    pipe.close();
    DWORD code = 99;
    EXPECT_TRUE(wait_exit(process, 20000, &code));
    EXPECT_EQ(code, 0u);
  }
  void write_old_files() const {
    box.make_user_dir();
    for (const wchar_t* name : state_files) write_file_bytes(path(name), "old " + std::string(name, name + wcslen(name)));
  }
};

std::string text(const wchar_t* name) { return std::string(name, name + wcslen(name)); }

TEST(saver, keeps_only_the_newest_blob_of_each_kind_and_writes_it_when_the_pipe_ends) {
  saver_run_t run("sv_newest");
  run.start();
  std::string newest[5];
  for (int round = 0; round < 3; ++round) {
    for (uint32_t kind = 0; kind < 5; ++kind) {
      newest[kind] = "blob " + std::to_string(kind) + " round " + std::to_string(round);
      if (kind == 0 && round == 1) newest[kind] = std::string(6 * 1024 * 1024, 'x');  // more than the pipe holds
      run.send(kind, newest[kind]);
    }
  }
  run.end_and_wait_exit();
  for (uint32_t kind = 0; kind < 5; ++kind) EXPECT_EQ(run.file(state_files[kind]), newest[kind]) << kind;
  EXPECT_TRUE(tmp_files(run.box).empty());
}

TEST(saver, a_blob_changes_only_the_file_of_its_kind) {
  for (uint32_t kind = 0; kind < 5; ++kind) {
    saver_run_t run("sv_only");
    run.write_old_files();
    run.start();
    run.send(kind, "new");
    run.end_and_wait_exit();
    for (uint32_t other = 0; other < 5; ++other)
      EXPECT_EQ(run.file(state_files[other]), other == kind ? "new" : "old " + text(state_files[other]))
          << "sent kind " << kind << ", file " << other;
    EXPECT_TRUE(tmp_files(run.box).empty());
  }
}

TEST(saver, a_message_with_no_bytes_is_answered_and_leaves_the_state_file_as_it_was) {
  saver_run_t run("sv_empty");
  run.write_old_files();
  run.start();
  run.send(2, "");
  run.end_and_wait_exit();
  EXPECT_EQ(run.file(L"ev_items.bin"), "old ev_items.bin");
}

TEST(saver, a_state_file_held_open_by_another_program_is_written_once_it_is_free) {
  saver_run_t run("sv_locked");
  run.write_old_files();
  // Opened without delete sharing, so nothing may replace the file while it is held.
  g_t::file_handle_t held(::CreateFileW(run.path(L"pin.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held.valid());
  run.start();
  run.send(1, "new pins");
  run.send(0, "new playlist");
  run.pipe.close();
  EXPECT_TRUE(wait_until(5000, [&] { return run.file(L"playlist.bin") == "new playlist"; }));
  ::Sleep(1000);
  EXPECT_FALSE(wait_exit(run.process, 0)) << "the saver gave up on the held file";
  EXPECT_EQ(run.file(L"pin.bin"), "old pin.bin");
  held.reset();
  DWORD code = 99;
  EXPECT_TRUE(wait_exit(run.process, 20000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(run.file(L"pin.bin"), "new pins");
  EXPECT_TRUE(tmp_files(run.box).empty());
}

TEST(saver, a_cut_off_message_ends_the_saver_after_it_writes_what_it_acknowledged) {
  struct cut_t {
    const char* what;
    uint32_t kind;
    uint32_t declared;  // byte count in the message
    int sent;           // bytes of payload actually sent; -1: not even the byte count
  };
  const cut_t cuts[] = {
      {"payload of another kind cut short", 3, 100, 10},
      {"payload of an acknowledged kind cut short", 1, 100, 10},
      {"byte count missing", 4, 0, -1},
  };
  for (const cut_t& cut : cuts) {
    saver_run_t run("sv_cut");
    run.start();
    run.send(0, "playlist");
    run.send(1, "pins");
    ASSERT_TRUE(run.pipe.write_bytes(&cut.kind, 4));
    if (cut.sent >= 0) {
      ASSERT_TRUE(run.pipe.write_bytes(&cut.declared, 4));
      std::string part(cut.sent, 'p');
      ASSERT_TRUE(run.pipe.write_bytes(part.data(), part.size()));
    }
    run.end_and_wait_exit();
    EXPECT_EQ(run.file(L"playlist.bin"), "playlist") << cut.what;
    EXPECT_EQ(run.file(L"pin.bin"), "pins") << cut.what;
    EXPECT_FALSE(file_exists(run.path(L"viewer_cm.bin"))) << cut.what;
    EXPECT_FALSE(file_exists(run.path(L"viewer_bm.bin"))) << cut.what;
    EXPECT_TRUE(tmp_files(run.box).empty()) << cut.what;
  }
}

TEST(saver, a_byte_count_is_only_a_claim_memory_follows_the_bytes_that_arrive) {
  saver_run_t run("sv_claim");
  run.write_old_files();
  run.start();
  // A gigabyte announced, ten bytes sent: the saver waits for the rest, then the pipe ends.
  uint32_t head[2] = {1, 1u << 30};
  ASSERT_TRUE(run.pipe.write_bytes(head, sizeof head));
  ASSERT_TRUE(run.pipe.write_bytes("0123456789", 10));
  run.pipe.close();
  EXPECT_LT(peak_memory_until_exit(run.process.get(), 20000), size_t(256) << 20);
  DWORD code = 99;
  EXPECT_TRUE(wait_exit(run.process, 20000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(run.file(L"pin.bin"), "old pin.bin");
  EXPECT_TRUE(tmp_files(run.box).empty());
}

TEST(saver, an_unknown_kind_is_answered_and_its_payload_is_never_read_as_messages) {
  saver_run_t run("sv_unknown");
  run.start();
  run.send(1, "good pins");
  // The payload looks like a whole message of kind 1; it must be dropped, not obeyed.
  std::string forged("\x01\x00\x00\x00\x04\x00\x00\x00" "EVIL", 12);
  for (uint32_t kind : {5u, 0xFFFFFFFFu}) {
    uint32_t head[2] = {kind, static_cast<uint32_t>(forged.size())};
    ASSERT_TRUE(run.pipe.write_bytes(head, sizeof head));
    ASSERT_TRUE(run.pipe.write_bytes(forged.data(), forged.size()));
    uint32_t reply = 0;
    ASSERT_TRUE(run.pipe.read_bytes(&reply, 4)) << kind;
    EXPECT_EQ(reply, 1u) << kind;
  }
  run.send(4, "marks");  // the exchange is still in step
  run.end_and_wait_exit();
  EXPECT_EQ(run.file(L"pin.bin"), "good pins");
  EXPECT_EQ(run.file(L"viewer_bm.bin"), "marks");
}

// Windows tells the saver of the session's end through its top-level windows, and may end it as soon as
// they have answered: what it holds is on disk by then. Should it live on, what it is still sent (the
// main program's last send) is written when the pipe ends.
TEST(saver, writes_what_it_holds_when_the_session_ends) {
  for (bool ended_after : {true, false}) {
    SCOPED_TRACE(ended_after ? "ended at once" : "lives on");
    saver_run_t run("sv_session");
    run.write_old_files();
    run.start();
    run.send(0, "playlist held");
    run.send(3, "positions held");
    const DWORD id = ::GetProcessId(run.process.get());
    ASSERT_TRUE(wait_until(10000, [&] { return !windows_of(id, nullptr).empty(); }))
        << "no window the session's end could reach";
    EXPECT_TRUE(end_session({id}, 5000));
    if (ended_after) {
      ::TerminateProcess(run.process.get(), 1);
      ASSERT_TRUE(wait_exit(run.process, 10000));
    } else {
      run.send(0, "playlist sent last");
      run.end_and_wait_exit();
    }
    EXPECT_EQ(run.file(L"playlist.bin"), ended_after ? "playlist held" : "playlist sent last");
    EXPECT_EQ(run.file(L"viewer_cm.bin"), "positions held");
    EXPECT_EQ(run.file(L"pin.bin"), "old pin.bin");
  }
}

TEST(saver, ends_by_itself_when_its_pipe_breaks_and_writes_nothing_it_was_not_sent) {
  saver_run_t run("sv_break");
  run.start();
  run.end_and_wait_exit();
  for (const wchar_t* name : state_files) EXPECT_FALSE(file_exists(run.path(name))) << text(name);
}

}  // namespace
