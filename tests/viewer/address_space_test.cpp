// The address space the main program takes with 16 main windows open and a large picture in one
// viewer, walked with VirtualQuery: private and mapped memory, images left out, must leave a 32-bit
// process room. The walk prints what it found by kind, the stacks by size and the threads by the
// program's functions they run.
//
// Under Wine the walk also sees memory Windows would not give the process. Left out of the sum:
// "Wine's per-thread regions", the allocation whose base Wine keeps in the thread's own block among its
// thread data (the GdiTebBatch field), committed read-write in full, without a guard page and no
// thread's stack: the stack Wine runs a thread's system calls on, one per thread, which Windows keeps
// in the kernel. The first test shows that rule on threads of its own. Everything else the walk sees
// counts, Wine's enlargement of small stack reserves to 1 MiB too.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/base/handles.h"
#include "core/main_window/main_window.h"
#include "filesys/filesys_t.h"
#include "tests/core/main_window/main_window_support.h"
#include "tests/core/main_window/program_decode_hosts.h"
#include "tests/core/clients/sandbox_client_support.h"
#include "tests/support/picture_file.h"
#include "tests/viewer/address_walk.h"
#include "viewer/view/viewer_view.h"
#include "viewer/pane/viewer_window.h"

namespace {

using g_t::main_window_t;
using namespace g_t::test;

// 1.4 GB (of 10^9 bytes, the stricter reading) of the 2 GiB a 32-bit process has.
constexpr size_t limit = 1'400'000'000;

std::atomic<int> g_started{0};

DWORD WINAPI wait_proc(void* stop) {
  ++g_started;
  ::WaitForSingleObject(stop, INFINITE);
  return 0;
}

// Threads that only wait, started with a 64 KiB reserve: each brings its stack and, under Wine, one
// region the rule names; both go with the thread, and nothing else comes.
TEST(address_space_rules, each_thread_brings_its_stack_and_under_wine_one_region_of_wine) {
  constexpr int n = 24;
  const walk_t before = walk_t::take();
  g_t::handle_t stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::vector<g_t::handle_t> threads;
  std::vector<DWORD> ids(n);
  for (int i = 0; i < n; ++i)
    threads.emplace_back(
        ::CreateThread(nullptr, 64 * 1024, wait_proc, stop.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, &ids[i]));
  while (g_started < n) ::Sleep(1);
  const walk_t during = walk_t::take();
  ::SetEvent(stop.get());
  for (g_t::handle_t& t : threads) ::WaitForSingleObject(t.get(), INFINITE);
  threads.clear();
  const walk_t after = walk_t::take();

  int stacks = 0, wine_regions = 0;
  std::vector<uintptr_t> theirs;
  for (const thread_info_t& t : during.threads) {
    if (std::find(ids.begin(), ids.end(), t.id) == ids.end()) continue;
    const g_t::test::allocation_t* stack = during.allocation_at(t.stack_allocation);
    ASSERT_NE(stack, nullptr) << "thread " << t.id;
    EXPECT_EQ(stack->kind, allocation_kind_t::thread_stack);
    ++stacks;
    theirs.push_back(stack->base);
    if (t.id == ids[0])
      std::printf("a thread asking for a 64 KiB reserve got a stack of %zu KiB\n", stack->size / 1024);
    for (uintptr_t v : t.wine_data)
      if (during.allocations.at(v).kind == allocation_kind_t::wine_thread) {
        ++wine_regions;
        theirs.push_back(v);
        if (t.id == ids[0])
          std::printf("Wine's region for it: %zu KiB, %zu KiB committed, %d region(s)\n",
                      during.allocations.at(v).size / 1024, during.allocations.at(v).committed / 1024,
                      during.allocations.at(v).regions);
      }
  }
  EXPECT_EQ(stacks, n);
  EXPECT_EQ(wine_regions, running_under_wine() ? n : 0) << "one region of Wine's per thread, no more";
  std::printf("per-thread regions of Wine: %d for %d threads\n", wine_regions, n);
  // Nothing more of any size comes with them (a thread block or a heap's growth aside).
  size_t stack_bytes = 0;
  for (uintptr_t base : theirs)
    if (during.allocations.at(base).kind == allocation_kind_t::thread_stack)
      stack_bytes += during.allocations.at(base).size;
  const double grown = (static_cast<double>(during.counted()) - static_cast<double>(before.counted())) / mib;
  std::printf("counted before %.1f MiB, with the threads %.1f MiB (their stacks %.1f MiB), after %.1f MiB\n",
              before.counted() / mib, during.counted() / mib, stack_bytes / mib, after.counted() / mib);
  EXPECT_LT(grown, stack_bytes / mib + 8.0) << "the threads brought more than their stacks";
  // Gone with the threads; Wine frees an ending thread's stacks when the next thread ends, so the last
  // one's may stay.
  int left = 0;
  for (uintptr_t base : theirs) {
    const g_t::test::allocation_t* a = after.allocation_at(base);
    if (a && a->base == base) ++left;
  }
  EXPECT_LE(left, 2) << "of the threads' stacks and Wine's regions, still there after they ended";
}

class address_space : public main_window_test_t {
 protected:
  static void SetUpTestSuite() {
    main_window_test_t::SetUpTestSuite();
    hosts = new pool_run_t("as_main", host_kind_t::real);
    picture = g_t::without_long_prefix(hosts->files.box.dir()) + L"large.png";
    ASSERT_TRUE(write_label_png(picture, 6000, 4000, 0xA0C0F0, L"6000 x 4000"));
    decodes = new program_decode_hosts_t(*hosts);
  }
  static void TearDownTestSuite() {
    delete decodes;
    decodes = nullptr;
    delete hosts;
    hosts = nullptr;
  }

  static inline pool_run_t* hosts = nullptr;
  static inline std::wstring picture;
  static inline program_decode_hosts_t* decodes = nullptr;
};

TEST_F(address_space, sixteen_main_windows_and_a_6000_by_4000_picture_stay_under_1_4_gb) {
  std::vector<main_window_t*> windows{keeper};
  while (windows.size() < 16) {
    main_window_t* w = new_window();
    ASSERT_NE(w, nullptr) << "window " << windows.size() + 1;
    windows.push_back(w);
  }
  EXPECT_EQ(count_state(main_window_t::state_in_use), 16);
  EXPECT_EQ(keeper->clone(), nullptr) << "a 17th window";

  main_window_t* w = windows.back();
  const g_t::path_t path = make(picture);
  ASSERT_EQ(run_op(w, [w, path] { w->open_path_async(path); }), "done");
  g_t::viewer_view_t* view = w->viewer_window->view.get();
  EXPECT_TRUE(run_until([&] {
    g_t::lock_t hold(view->lock);
    return view->items.size() == 1 && (view->items[0]->pixels.entry || view->items[0]->load_failed);
  }, 60000)) << "the picture was not decoded";
  {
    g_t::lock_t hold(view->lock);
    ASSERT_EQ(view->items.size(), 1u);
    EXPECT_FALSE(view->items[0]->load_failed);
    EXPECT_EQ(view->items[0]->full_width, 6000);
    EXPECT_EQ(view->items[0]->full_height, 4000);
  }
  run_until([] { return false; }, 2000);  // the loaders the windows woke settle

  const walk_t walk = walk_t::take();
  walk.print("16 main windows, a 6000 x 4000 picture in one viewer");
  EXPECT_LT(walk.counted(), limit) << walk.counted() / mib << " MiB of " << limit / mib;

  view->reset();  // no decode outlives the test's hosts
  for (main_window_t* x : windows)
    if (x != keeper) close(x);
}

}  // namespace
