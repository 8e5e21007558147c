// The requests' deadline and retries with stand-in hosts, and how a starting host meets its pipe:
// strangers turned away, overlapping starts, hosts that die, never connect or that the system will not
// start, and the program-wide lock left free meanwhile.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "core/base/cs.h"
#include "tests/core/clients/sandbox_client_support.h"
#include "tests/support/process.h"

namespace {

using g_t::test::g_pool_timeout_s;
using g_t::test::held_host_t;
using g_t::test::host_kind_t;
using g_t::test::pool_run_t;
using g_t::test::process_ended;
using g_t::test::wait_until;
using process_t = g_t::sandbox_t::process_t;

std::string g_data = "data";

enum class request_t { picture, archive, member, thumbnail };

// One request through the pool's wrapper; whether it succeeded.
bool send(g_t::sandbox_t& pool, request_t r) {
  switch (r) {
    case request_t::picture: {
      BITMAPINFO* info = nullptr;
      int info_size = 0;
      void* pixels = pool.get_picture(nullptr, "a.png", g_data.data(), 4, &info, &info_size);
      std::free(pixels);
      std::free(info);
      return pixels != nullptr;
    }
    case request_t::archive: {
      std::string plugin;
      void* records = pool.get_archive_info(nullptr, "a.zip", &plugin);
      std::free(records);
      return records != nullptr;
    }
    case request_t::member: {
      int size = 0;
      void* bytes = pool.get_file(nullptr, "a.zip", 0, &size, "p", false);
      std::free(bytes);
      return bytes != nullptr;
    }
    case request_t::thumbnail: {
      ITEMIDLIST desktop = {};
      void* dib = pool.get_thumb_sf(nullptr, &desktop);
      std::free(dib);
      return dib != nullptr;
    }
  }
  return false;
}

TEST(sandbox_retry, a_killed_host_fails_the_request_after_at_most_4_attempts_and_none_after_the_deadline) {
  struct case_t {
    const char* what;
    const char* control;
    int timeout_s;
    size_t attempts;
  };
  const case_t cases[] = {
      {"each host dies at once: four attempts", "die", 60, 4},
      {"the first attempt outlasts the 1 s deadline: no second", "die_after 2500", 1, 1},
  };
  for (const case_t& c : cases) {
    pool_run_t run("sr_kill", host_kind_t::hostile, c.control);
    g_pool_timeout_s = c.timeout_s;
    g_t::sandbox_t& pool = run.start();
    EXPECT_FALSE(send(pool, request_t::picture)) << c.what;
    EXPECT_EQ(run.count_of_entries("2"), c.attempts) << c.what;
    EXPECT_EQ(run.hosts_with("2").size(), c.attempts) << c.what;  // each attempt on a new host
    g_pool_timeout_s = 60;
  }
}

TEST(sandbox_retry, a_failure_mark_keeps_the_host_for_pictures_members_and_thumbnails_and_retires_it_for_listings) {
  struct case_t {
    request_t request;
    const char* code;
    size_t hosts;
  };
  const case_t cases[] = {
      {request_t::picture, "2", 1},
      {request_t::member, "4", 1},
      {request_t::thumbnail, "7", 1},
      {request_t::archive, "3", 4},
  };
  for (const case_t& c : cases) {
    pool_run_t run("sr_mark", host_kind_t::hostile, "minus_one");
    g_t::sandbox_t& pool = run.start();
    EXPECT_FALSE(send(pool, c.request)) << c.code;
    EXPECT_EQ(run.count_of_entries(c.code), 4u) << c.code;
    EXPECT_EQ(run.hosts_with(c.code).size(), c.hosts) << c.code;
  }
}

TEST(sandbox_retry, a_size_of_0_sends_nothing_but_spends_its_attempts) {
  pool_run_t run("sr_zero", host_kind_t::hostile);
  g_t::sandbox_t& pool = run.start();
  BITMAPINFO* info = nullptr;
  int info_size = 0, width = 0, height = 0;
  EXPECT_EQ(pool.get_picture(nullptr, "a.png", g_data.data(), 0, &info, &info_size), nullptr);
  EXPECT_EQ(info, nullptr);
  EXPECT_FALSE(pool.get_picture_size(nullptr, "a.png", g_data.data(), 0, &width, &height));
  // A request with a reply: once it is back, the host has logged everything sent before it.
  std::vector<std::wstring> exts;
  ASSERT_TRUE(pool.get_import_exts(&exts));
  // Each attempt took the one host and sent it the time-out (and so did the last request).
  EXPECT_EQ(run.count_of_entries("12"), 9u);
  EXPECT_EQ(run.count_of_entries("2") + run.count_of_entries("8"), 0u);
  EXPECT_EQ(run.hosts_with("12").size(), 1u);
}

// The picture size a "size_is_pid" host replies: its own process id.
DWORD replying_pid(process_t& host) {
  int width = 0, height = 0;
  if (!host.get_picture_size(nullptr, "a.png", g_data.data(), 4, &width, &height)) return 0;
  return static_cast<DWORD>(width);
}

TEST(sandbox_peers, a_stranger_that_connects_first_is_turned_away) {
  pool_run_t run("sr_strange", host_kind_t::hostile, "connect_delay 1500\nsize_is_pid");
  g_t::sandbox_t& pool = run.start();
  std::atomic<bool> connected{false}, turned_away{false}, stop{false};
  std::thread stranger([&] {
    while (!stop) {
      HANDLE h = ::CreateFileW(run.options.pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               0, nullptr);
      if (h == INVALID_HANDLE_VALUE) {
        ::Sleep(1);
        continue;
      }
      connected = true;
      char request[4];
      DWORD n = 0;
      // A stranger that were let in would get the host's requests: it closes on the first bytes.
      turned_away = !::ReadFile(h, request, sizeof request, &n, nullptr) || n == 0;
      ::CloseHandle(h);
      return;
    }
  });
  held_host_t held(pool, false);
  stop = true;
  stranger.join();
  ASSERT_NE(held.host, nullptr);
  EXPECT_TRUE(connected);
  EXPECT_TRUE(turned_away);
  EXPECT_EQ(replying_pid(*held.host), held.host->process_id());
}

TEST(sandbox_peers, hosts_whose_starts_overlap_each_reach_their_own_pipe_instance) {
  // Later hosts connect sooner: with several instances listening they would take earlier ones.
  pool_run_t run("sr_overlap", host_kind_t::hostile, "size_is_pid\nconnect_delay_falling 1200 400");
  g_t::sandbox_t& pool = run.start();
  constexpr int count = 3;
  std::atomic<DWORD> replied[count] = {}, started[count] = {};
  std::thread threads[count];
  for (int i = 0; i < count; ++i)
    threads[i] = std::thread([&, i] {
      process_t* host = pool.get_process(false);
      if (!host) return;
      started[i] = host->process_id();
      replied[i] = replying_pid(*host);
      pool.release_process(host);
    });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < count; ++i) {
    EXPECT_NE(started[i].load(), 0u) << i;
    EXPECT_EQ(replied[i].load(), started[i].load()) << i;
  }
}

TEST(sandbox_peers, a_host_that_ends_or_never_connects_fails_its_start_and_is_gone) {
  struct case_t {
    const char* control;
  };
  const case_t cases[] = {{"exit_at_start"}, {"never_connect"}};
  for (const case_t& c : cases) {
    pool_run_t run("sr_noshow", host_kind_t::hostile, c.control);
    run.options.connect_timeout_ms = 1500;
    g_t::sandbox_t& pool = run.start();
    held_host_t held(pool, false);
    EXPECT_EQ(held.host, nullptr) << c.control;
    std::set<DWORD> started = run.hosts_with("start 0");
    ASSERT_EQ(started.size(), 1u) << c.control;
    EXPECT_TRUE(process_ended(*started.begin())) << c.control;
    g_t::lock_t l(pool.lock);
    EXPECT_TRUE(pool.processes.empty()) << c.control;
  }
}

TEST(sandbox_peers, a_host_the_system_will_not_start_fails_as_one_that_never_connects_and_a_later_one_starts) {
  struct case_t {
    const char* what;
    bool gone;  // the host program is gone from its folder; else its pipe's name is held for one instance
  } cases[] = {{"the host program is gone", true}, {"another program holds the pipe's name", false}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    pool_run_t run("sr_refused", host_kind_t::hostile, "size_is_pid");
    g_t::sandbox_t& pool = run.start();
    const std::wstring aside = run.options.host_path + L".aside";
    g_t::file_handle_t held_name;
    if (c.gone) {
      ASSERT_TRUE(::MoveFileW(run.options.host_path.c_str(), aside.c_str()));
    } else {
      held_name.reset(::CreateNamedPipeW(run.options.pipe_name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096,
                                         4096, 1000, nullptr));
      ASSERT_TRUE(held_name.valid());
    }
    {
      held_host_t held(pool, false);
      EXPECT_EQ(held.host, nullptr);
    }
    EXPECT_FALSE(send(pool, request_t::picture));  // each of its attempts meets the same refusal
    EXPECT_TRUE(run.log().empty()) << "a host ran";
    {
      g_t::lock_t l(pool.lock);
      EXPECT_TRUE(pool.processes.empty());
    }
    // Once the system lets it, the next request starts a host as ever.
    if (c.gone) {
      ASSERT_TRUE(::MoveFileW(aside.c_str(), run.options.host_path.c_str()));
    } else {
      held_name.reset();
    }
    held_host_t held(pool, false);
    ASSERT_NE(held.host, nullptr);
    EXPECT_EQ(replying_pid(*held.host), held.host->process_id());
  }
}

TEST(sandbox_peers, a_starting_host_leaves_the_program_wide_lock_free) {
  pool_run_t run("sr_lock", host_kind_t::hostile, "connect_delay 3000");
  g_t::sandbox_t& pool = run.start();
  std::atomic<bool> got{false};
  std::thread taker([&] {
    held_host_t held(pool, false);
    got = held.host != nullptr;
  });
  // The host has started and sleeps before it connects: the pool waits for it meanwhile.
  ASSERT_TRUE(wait_until(30000, [&] { return run.hosts_with("start 0").size() == 1; }));
  bool free_meanwhile = ::TryEnterCriticalSection(g_t::cs_t::inst());
  if (free_meanwhile) ::LeaveCriticalSection(g_t::cs_t::inst());
  taker.join();
  EXPECT_TRUE(free_meanwhile);
  EXPECT_TRUE(got);
}

}  // namespace
