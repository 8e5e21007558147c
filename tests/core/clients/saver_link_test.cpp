// The saver link against a real saver process installed in a sandbox with its own application name.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "core/clients/saver_blobs.h"
#include "core/clients/saver_link.h"
#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "tests/helpers/saver_support.h"
#include "tests/support/process.h"

namespace {

using namespace g_t::test;
using g_t::saver_t;

// What each kind's source hands out; sources are plain functions, so their data is global.
std::string g_source_text[5];
std::atomic<int> g_pin_builds{0};
saver_t* g_link = nullptr;
bool g_mark_pin_while_building = false;

template <int K>
void source(std::vector<uint8_t>& blob) {
  blob.insert(blob.end(), g_source_text[K].begin(), g_source_text[K].end());
  if (K == 1) {
    ++g_pin_builds;
    if (g_mark_pin_while_building) {
      g_mark_pin_while_building = false;
      g_link->set_dirty(g_t::saver_pin);  // the pins change while this blob is on its way
    }
  }
}
constexpr saver_t::source_t sources[5] = {source<0>, source<1>, source<2>, source<3>, source<4>};

struct link_run_t {
  sandbox_t box;
  saver_t::options_t options;
  explicit link_run_t(const char* label) : box(label) {
    options.pipe_name = saver_pipe_name(box);
    options.saver_path = box.install(L"velkin_player_saver.exe");
    for (int k = 0; k < 5; ++k) g_source_text[k] = "kind " + std::to_string(k) + " " + label;
  }
  static void register_sources(saver_t& link) {
    for (int k = 0; k < 5; ++k)
      link.set_source(static_cast<g_t::saver_kind_t>(k), sources[k], g_t::cs_t::inst());
  }
  // Without the save thread the test decides when the link sends.
  saver_t::options_t driven() const {
    saver_t::options_t o = options;
    o.start_thread = false;
    return o;
  }
  static DWORD wait_for_saver(saver_t& link) {
    DWORD pid = 0;
    wait_until(20000, [&] { return (pid = link.saver_process_id()) != 0; });
    return pid;
  }
  static DWORD start_saver(saver_t& link) {
    EXPECT_TRUE(link.reset());
    return link.saver_process_id();
  }
  std::string file(int kind) const { return read_file_bytes(box.user_dir() + state_files[kind]); }
  // What the file of a kind holds after its source's text was sent.
  static std::string expected(int kind) {
    return kind == 0 ? std::string(1, char(g_t::playlist_blob_version)) + g_source_text[0] : g_source_text[kind];
  }
};

TEST(saver_link, derives_its_pipe_and_saver_from_the_application_name_and_program_folder) {
  saver_t::options_t o = saver_t::default_options();
  EXPECT_EQ(o.pipe_name, std::wstring(L"\\\\.\\pipe\\") + g_t::get_app_name() + L"_saver");
  EXPECT_EQ(o.saver_path, g_t::get_module_dir() + L"velkin_player_saver.exe");
  EXPECT_EQ(o.period_ms, 5000u);
}

TEST(saver_link, blobs_take_the_forms_their_readers_expect) {
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto utf16 = [](const char* s) {
    std::string out;
    for (; *s; ++s) out += std::string(1, *s) + '\0';
    return out + std::string(2, '\0');
  };
  std::vector<uint8_t> pins;
  g_t::append_path_list_blob(pins, {L"C:\\a", L"C:\\"});
  EXPECT_EQ(bytes_of(pins), u32(1) + u32(2) + u32(10) + utf16("C:\\a") + u32(8) + utf16("C:\\"));
  std::vector<uint8_t> none;
  g_t::append_path_list_blob(none, {});
  EXPECT_EQ(bytes_of(none), u32(1) + u32(0));
  std::vector<uint8_t> entry;
  g_t::append_cursor_memory_entry(entry, L"", L"ab", L"", true);
  EXPECT_EQ(bytes_of(entry), u32(0) + utf16("") + u32(2) + utf16("ab") + u32(0) + utf16("") + u32(1));
  entry.clear();
  g_t::append_cursor_memory_entry(entry, L"", L"", L"", false);
  EXPECT_EQ(bytes_of(entry), u32(0) + utf16("") + u32(0) + utf16("") + u32(0) + utf16("") + u32(0));
}

TEST(saver_link, the_final_send_writes_exactly_the_dirty_kinds) {
  const unsigned marked_sets[] = {0u, 0x1Fu, 0x0Au};  // bit k: kind k marked
  for (unsigned marked : marked_sets) {
    link_run_t run("sl_final");
    g_t::handle_t saver;
    {
      saver_t link(run.options);
      link_run_t::register_sources(link);
      saver = open_process(link_run_t::wait_for_saver(link));
      for (int k = 0; k < 5; ++k)
        if (marked & (1u << k)) link.set_dirty(static_cast<g_t::saver_kind_t>(k));
      link.terminate();
      for (int k = 0; k < 5; ++k) EXPECT_FALSE(link.is_dirty(static_cast<g_t::saver_kind_t>(k))) << k;
    }
    DWORD code = 99;
    EXPECT_TRUE(wait_exit(saver, 20000, &code));
    EXPECT_EQ(code, 0u);
    for (int k = 0; k < 5; ++k) {
      if (marked & (1u << k))
        EXPECT_EQ(run.file(k), link_run_t::expected(k)) << "marked " << marked << ", kind " << k;
      else
        EXPECT_FALSE(file_exists(run.box.user_dir() + state_files[k])) << "marked " << marked << ", kind " << k;
    }
    EXPECT_TRUE(tmp_files(run.box).empty());
  }
}

TEST(saver_link, the_save_thread_sends_a_marked_kind_within_its_period) {
  link_run_t run("sl_thread");
  g_t::handle_t saver;
  {
    saver_t link(run.options);
    link_run_t::register_sources(link);
    saver = open_process(link_run_t::wait_for_saver(link));
    link.set_dirty(g_t::saver_viewer_cm);
    EXPECT_TRUE(wait_until(run.options.period_ms + 3000, [&] { return !link.is_dirty(g_t::saver_viewer_cm); }));
  }  // no final send: the saver writes what the thread sent once its pipe ends
  EXPECT_TRUE(wait_exit(saver, 20000));
  EXPECT_EQ(run.file(3), link_run_t::expected(3));
}

TEST(saver_link, a_killed_saver_is_restarted_and_nothing_it_held_or_the_link_holds_dirty_is_lost) {
  link_run_t run("sl_kill");
  g_t::handle_t second;
  {
    saver_t link(run.driven());
    link_run_t::register_sources(link);
    DWORD first_pid = link_run_t::start_saver(link);
    link.set_dirty(g_t::saver_pin);
    link.save();  // acknowledged, but only held by the saver that is about to die
    g_t::handle_t first = open_process(first_pid);
    ASSERT_TRUE(::TerminateProcess(first.get(), 1));
    ASSERT_TRUE(wait_exit(first, 10000));
    link.set_dirty(g_t::saver_everything);
    link.save();
    EXPECT_FALSE(link.is_dirty(g_t::saver_everything));
    DWORD second_pid = link.saver_process_id();
    EXPECT_NE(second_pid, 0u);
    EXPECT_NE(second_pid, first_pid);
    second = open_process(second_pid);
    link.terminate();
    EXPECT_FALSE(link.is_dirty(g_t::saver_pin));
  }
  EXPECT_TRUE(wait_exit(second, 20000));
  EXPECT_EQ(run.file(1), link_run_t::expected(1));
  EXPECT_EQ(run.file(2), link_run_t::expected(2));
}

// Windows may end the program as soon as the session's end returns: by then what was dirty is sent, and
// the saver has written it and ended. Should the program run on, a later change goes to a new saver,
// which is sent that change only.
TEST(saver_link, the_sessions_end_returns_once_the_saver_has_written_and_ended_and_the_link_goes_on) {
  link_run_t run("sl_session");
  g_t::handle_t first, second;
  const int pin_builds = g_pin_builds;
  {
    saver_t link(run.driven());
    link_run_t::register_sources(link);
    first = open_process(link_run_t::start_saver(link));
    link.set_dirty(g_t::saver_pin);
    link.save();  // held by the saver
    link.set_dirty(g_t::saver_playlist);
    link.end_session(5000);
    EXPECT_TRUE(wait_exit(first, 0)) << "the saver still runs";
    EXPECT_EQ(run.file(1), link_run_t::expected(1));
    EXPECT_EQ(run.file(0), link_run_t::expected(0));
    EXPECT_EQ(link.saver_process_id(), 0u);

    g_source_text[0] = "playlist changed after the session's end";
    link.set_dirty(g_t::saver_playlist);
    link.save();
    second = open_process(link.saver_process_id());
    EXPECT_TRUE(second.valid()) << "no new saver";
    link.terminate();
  }
  EXPECT_TRUE(wait_exit(second, 20000));
  EXPECT_EQ(run.file(0), link_run_t::expected(0));
  EXPECT_EQ(g_pin_builds - pin_builds, 1) << "what the first saver wrote was sent again";
}

TEST(saver_link, a_mark_made_while_its_blob_is_being_sent_is_kept_and_sent_again) {
  link_run_t run("sl_mark");
  g_t::handle_t saver;
  {
    saver_t link(run.driven());
    g_link = &link;
    link_run_t::register_sources(link);
    saver = open_process(link_run_t::start_saver(link));
    g_source_text[1] = "older pins";
    g_mark_pin_while_building = true;
    link.set_dirty(g_t::saver_pin);
    link.save();
    EXPECT_TRUE(link.is_dirty(g_t::saver_pin)) << "the newer mark was cleared by the older blob's reply";
    g_source_text[1] = "newer pins";
    link.terminate();
    EXPECT_FALSE(link.is_dirty(g_t::saver_pin));
    g_link = nullptr;
  }
  EXPECT_TRUE(wait_exit(saver, 20000));
  EXPECT_EQ(run.file(1), "newer pins");
}

TEST(saver_link, only_the_saver_it_started_may_connect) {
  link_run_t run("sl_rogue");
  g_t::file_handle_t rogue;
  std::atomic<bool> stop{false};
  // Knocks on the pipe from the moment it exists, ahead of the saver.
  std::thread knocker([&] {
    while (!stop && !rogue) {
      rogue.reset(::CreateFileW(run.options.pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr));
      if (!rogue) ::Sleep(0);
    }
  });
  g_t::handle_t saver;
  {
    saver_t link(run.options);
    link_run_t::register_sources(link);
    saver = open_process(link_run_t::wait_for_saver(link));
    stop = true;
    knocker.join();
    ASSERT_TRUE(rogue.valid()) << "the stranger never got in first; nothing was shown";
    DWORD avail = 0;
    EXPECT_FALSE(::PeekNamedPipe(rogue.get(), nullptr, 0, nullptr, &avail, nullptr))
        << "the stranger was not turned away";
    link.set_dirty(g_t::saver_viewer_bm);
    link.terminate();
    EXPECT_FALSE(link.is_dirty(g_t::saver_viewer_bm));
  }
  EXPECT_TRUE(wait_exit(saver, 20000));
  EXPECT_EQ(run.file(4), link_run_t::expected(4));
}

// A saver the system will not start, or a pipe name another program holds, is a failure of the moment:
// the kinds stay dirty, nothing ends the program, and the next round after it has gone writes them.
TEST(saver_link, a_saver_that_cannot_start_keeps_the_kinds_dirty_until_a_later_round_writes_them) {
  struct {
    const char* label;
    bool program_missing;  // else the pipe name is held
  } cases[] = {{"sl_nostart", true}, {"sl_heldname", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    link_run_t run(c.label);
    const std::wstring saver = run.options.saver_path;
    const std::wstring aside = saver + L".aside";
    g_t::file_handle_t holder;
    if (c.program_missing) {
      ASSERT_TRUE(::MoveFileW(saver.c_str(), aside.c_str()));
    } else {
      // One instance only: the link's pipe of unlimited instances cannot be made beside it.
      holder.reset(::CreateNamedPipeW(run.options.pipe_name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096,
                                      4096, 1000, nullptr));
      ASSERT_TRUE(holder.valid());
    }
    g_t::handle_t written;
    {
      saver_t link(run.driven());
      link_run_t::register_sources(link);
      link.set_dirty(g_t::saver_pin);
      link.save();
      EXPECT_TRUE(link.is_dirty(g_t::saver_pin));
      EXPECT_EQ(link.saver_process_id(), 0u);
      if (c.program_missing)
        ASSERT_TRUE(::MoveFileW(aside.c_str(), saver.c_str()));
      else
        holder.reset();
      link.save();
      EXPECT_FALSE(link.is_dirty(g_t::saver_pin));
      written = open_process(link.saver_process_id());
      link.terminate();
    }
    EXPECT_TRUE(wait_exit(written, 20000));
    EXPECT_EQ(run.file(1), link_run_t::expected(1));
  }
}

TEST(saver_link, a_saver_that_never_connects_holds_up_neither_the_link_nor_the_program_lock) {
  link_run_t run("sl_stray");
  // The program started in place of the saver belongs to another application name: it connects to
  // that name's pipe, kept open here, and never to the link's.
  sandbox_t other("sl_other");
  g_t::file_handle_t other_pipe(::CreateNamedPipeW(saver_pipe_name(other).c_str(), PIPE_ACCESS_DUPLEX,
                                                   PIPE_TYPE_BYTE, 1, 4096, 4096, 1000, nullptr));
  ASSERT_TRUE(other_pipe.valid());
  run.options.saver_path = other.install(L"velkin_player_saver.exe");
  run.options.connect_timeout_ms = 3000;
  // Only this test's thread saves: the link's own thread would clear the mark for an attempt of its
  // own just when the test reads it.
  saver_t link(run.driven());
  link_run_t::register_sources(link);
  std::atomic<bool> saved{false};
  std::thread saving([&] {
    link.set_dirty(g_t::saver_pin);
    link.save();
    saved = true;
  });
  // While the link waits for the stray program (which has reached the other pipe by then), another
  // thread takes the program-wide lock freely.
  DWORD avail = 0;
  EXPECT_TRUE(wait_until(10000, [&] {
    return ::PeekNamedPipe(other_pipe.get(), nullptr, 0, nullptr, &avail, nullptr) != 0;
  }));
  EXPECT_FALSE(saved) << "the wait was over before the lock was tried";
  std::atomic<bool> locked{false};
  std::thread([&] {
    if (::TryEnterCriticalSection(g_t::cs_t::inst())) {
      locked = true;
      ::LeaveCriticalSection(g_t::cs_t::inst());
    }
  }).join();
  EXPECT_TRUE(locked);
  EXPECT_TRUE(wait_until(30000, [&] { return saved.load(); }));
  saving.join();
  EXPECT_TRUE(link.is_dirty(g_t::saver_pin));
  EXPECT_EQ(link.saver_process_id(), 0u);
  // The stray program was ended: its end of the other pipe is gone.
  EXPECT_TRUE(wait_until(10000, [&] {
    DWORD avail = 0;
    return !::PeekNamedPipe(other_pipe.get(), nullptr, 0, nullptr, &avail, nullptr) &&
           ::GetLastError() == ERROR_BROKEN_PIPE;
  }));
}

}  // namespace
