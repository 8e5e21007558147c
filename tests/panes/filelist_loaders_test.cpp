// The file-list view's loader threads over hand-made items: the walks, what each family takes, loads
// and stores, and how the view makes, stops and ends them. Loads are watched, failed or held up
// through the loaders' load hook, so no test depends on the shell's answers for made-up paths. A few
// cases use real outside parties instead: thumbnails of picture files decoded by real plug-in hosts,
// and the hits of the search tool's stand-in.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/app/app_window.h"
#include "core/async/a_sync.h"
#include "core/async/message_loop.h"
#include "core/async/wid_scope.h"
#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/base/thread_record.h"
#include "core/settings/config_params.h"
#include "core/threads/work_mgr.h"
#include "filesys/thumbs/thumb_cache_t.h"
#include "panes/filelist/loaders/filelist_loaders.h"
#include "tests/core/clients/sandbox_client_support.h"
#include "tests/filesys/everything_support.h"
#include "tests/panes/filelist_view_support.h"
#include "tests/support/async_op.h"
#include "tests/support/apartment_call.h"
#include "tests/support/picture_file.h"
#include "tests/support/sandbox.h"
#include "tests/support/ui_test_support.h"
#include "ui/widgets/controls/scrollbar.h"

namespace g_t::test {
namespace {

using view_t = filelist_view_t;

std::vector<item_t*> named_items(int n, const std::wstring& ext = L".txt") {
  std::vector<item_t*> items;
  for (int i = 0; i < n; ++i) items.push_back(make_item(L"f" + std::to_wstring(i) + ext));
  return items;
}

// Pumps the test thread's messages until `done` or `ms` pass; false on the time-out.
bool run_until(const std::function<bool()>& done, DWORD ms = 20000) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > ms) return false;
    pump_messages(10);
  }
  return true;
}

// Every load the loaders start, by loader and display name, with the size they ask for.
struct load_log_t {
  struct load_t {
    std::string loader;
    std::wstring name;
    int size;
  };
  std::mutex mutex;
  std::vector<load_t> loads;

  void add(const char* loader, const path_t& path, int size) {
    std::lock_guard<std::mutex> hold(mutex);
    loads.push_back({loader, path.disp_name.c_str(), size});
  }
  int count(const std::string& loader, int size = -1) {
    std::lock_guard<std::mutex> hold(mutex);
    return static_cast<int>(std::count_if(loads.begin(), loads.end(), [&](const load_t& l) {
      return l.loader == loader && (size < 0 || l.size == size);
    }));
  }
  std::vector<int> sizes_of(const std::string& loader, const std::wstring& name) {
    std::lock_guard<std::mutex> hold(mutex);
    std::vector<int> sizes;
    for (const load_t& l : loads)
      if (l.loader == loader && l.name == name) sizes.push_back(l.size);
    return sizes;
  }
};

// A gate that holds up the loads of one loader until opened.
struct gate_t {
  handle_t open_event{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::atomic<int> entered{0}, left{0};
  bool pass() {
    ++entered;
    ::WaitForSingleObject(open_event.get(), INFINITE);
    ++left;
    return false;
  }
  void open() { ::SetEvent(open_event.get()); }
};

// The file system decoding with real plug-in hosts of a pool of the test's own, their thumbnails kept
// in a cache inside the pool's folder. Made before the view, so it outlives the view's loaders.
struct real_hosts_t {
  explicit real_hosts_t(const char* label) : pool(label, host_kind_t::real) {
    dir = without_long_prefix(pool.files.box.dir());
    cache = std::make_unique<thumb_cache_t>(dir + L"thumbs\\");
    fs->hosts = &pool.start();
    fs->thumbs = cache.get();
    fs->susie_import_exts.set({L".png"});
  }
  ~real_hosts_t() {
    fs->susie_import_exts.set({});
    fs->thumbs = nullptr;
    fs->hosts = nullptr;
  }
  // The path of a picture file written into the pool's folder.
  path_t picture(const std::wstring& name, int w, int h, uint32_t rgb) {
    EXPECT_TRUE(write_label_png(dir + name, w, h, rgb, L""));
    path_t p;
    EXPECT_TRUE(fs->make_path(p, (dir + name).c_str()));
    return p;
  }

  filesys_t* fs = filesys_t::inst();
  pool_run_t pool;
  std::wstring dir;  // with a trailing backslash
  std::unique_ptr<thumb_cache_t> cache;
};

class filelist_loaders : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    init_com();
    app_window_t::inst();  // the scheduler's window for the navigations' async operations
  }
  void SetUp() override {
    saved_threads = config_params_t::inst()->filelist_threads_size;
    // Every load finds nothing unless a test says otherwise, and is logged.
    filelist_load_hook = [this](const char* loader, const path_t& path, int size) {
      log.add(loader, path, size);
      return hook ? hook(loader, path, size) : false;
    };
    contexts_left = filesys_t::tls_t::left_at_thread_exit();
    run = std::make_unique<filelist_run_t>(true);
    view = run->view();
  }
  void TearDown() override {
    run.reset();
    pump_messages(100);  // thumbnail loaders handed to the pool end before the hook goes
    filelist_load_hook = nullptr;
    config_params_t::inst()->filelist_threads_size = saved_threads;
    EXPECT_EQ(filesys_t::tls_t::left_at_thread_exit(), contexts_left)
        << "a loader ended without releasing its shell context";
  }
  long contexts_left = 0;

  // Whether every loader is idle: none in the dirty-rectangle timer's busy list, none busy.
  bool all_idle() {
    lock_t hold(view->lock);
    if (!view->eco_timer->busy_ids.empty()) return false;
    for (view_t::loader_t* l : view->all_loaders())
      if (l->busy) return false;
    return true;
  }
  // Lets the loaders run after a wake-up until all are idle again.
  void settle() {
    pump_messages(50);
    ASSERT_TRUE(run_until([this] { return all_idle(); }));
    pump_messages(50);
    ASSERT_TRUE(run_until([this] { return all_idle(); }));
  }
  // Runs a navigation of the view as an async operation, as the address bar starts one; its outcome.
  std::string navigate(const path_t& to) {
    view_t* v = view;
    std::shared_ptr<std::string> result = start_async_op(run->host.get_id(), [v, to] { v->set_path_async(to, false); });
    run_until([&] { return *result != "running"; });
    return *result;
  }
  int count_items(const std::function<bool(item_t*)>& test) {
    lock_t hold(view->lock);
    return static_cast<int>(std::count_if(view->items.begin(), view->items.end(), test));
  }

  int saved_threads = 8;
  load_log_t log;
  std::function<bool(const char*, const path_t&, int)> hook;
  std::unique_ptr<filelist_run_t> run;
  view_t* view = nullptr;
};

// ---- Pure rules

TEST(filelist_loader_rules, scan_orders) {
  struct case_t {
    bool alternating;
    int start, k;
    bool reverse;
    int index;
  } cases[] = {
      {true, 5, 0, false, 5},  {true, 5, 1, false, 4},  {true, 5, 2, false, 6},  {true, 5, 3, false, 3},
      {true, 5, 4, false, 7},  {true, 0, 1, false, -1}, {true, 5, 3, true, 3},   {false, 5, 0, false, 5},
      {false, 5, 3, false, 8}, {false, 5, 3, true, 2},  {false, 0, 1, true, -1},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(scan_index(c.alternating, c.start, c.k, c.reverse), c.index)
        << c.alternating << " start " << c.start << " k " << c.k << " reverse " << c.reverse;
  // 2n alternating steps cover every index of n items from any start inside the list.
  for (int n : {1, 3, 10})
    for (int s = 0; s < n; ++s) {
      std::vector<int> seen(n, 0);
      for (int k = 0; k < 2 * n; ++k) {
        const int i = scan_index(true, s, k, false);
        if (i >= 0 && i < n) ++seen[i];
      }
      EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), n) << "n " << n << " start " << s;
    }
}

TEST(filelist_loader_rules, icon_thumbnail_and_folder_sizes) {
  for (auto [s, size] : {std::pair{96, 64}, {200, 128}, {300, 256}, {20, 16}, {31, 16}, {32, 32}, {256, 256}})
    EXPECT_EQ(icon_size_for(s), size) << s;
  for (auto [t, request] : {std::pair{64, 256}, {128, 256}, {256, 256}, {300, 300}})
    EXPECT_EQ(thumb_request_size(t), request) << t;
  EXPECT_EQ(folder_text_of(L"C:\\a.txt"), L"C:");
  EXPECT_EQ(folder_text_of(L"C:\\x\\y\\z.txt"), L"C:\\x\\y");
  EXPECT_EQ(folder_text_of(L"name"), L"");
  EXPECT_EQ(folder_text_of((L"C:\\" + std::wstring(600, L'a') + L"\\b").c_str()).size(), 511u);
}

// ---- Common loop and lifetime

TEST_F(filelist_loaders, an_empty_list_wakes_every_loader_which_goes_idle_without_loading) {
  view->update_scroll_pos();
  settle();
  EXPECT_TRUE(log.loads.empty());
}

// The loaders only ask for the repaint timer; the view's own window procedure arms and kills it. One
// thumbnail loader: the thumbnail loaders share one worker id, so an idle one would end the timer.
TEST_F(filelist_loaders, a_busy_loader_has_the_view_run_its_repaint_timer_until_the_last_goes_idle) {
  config_params_t::inst()->filelist_threads_size = 1;
  view->update_threads_size();
  gate_t gate;
  hook = [&](const char* loader, const path_t&, int) { return std::string(loader) == "thumb" ? gate.pass() : false; };
  run->list(named_items(1, L".jpg"));
  ASSERT_TRUE(run_until([&] { return gate.entered == 1; }));
  pump_messages(50);
  EXPECT_TRUE(::KillTimer(view->hwnd(), view_t::eco_timer_id)) << "no repaint timer while a loader is busy";
  gate.open();
  settle();
  EXPECT_FALSE(::KillTimer(view->hwnd(), view_t::eco_timer_id)) << "the repaint timer outlived the loaders";
}

TEST_F(filelist_loaders, the_threads_setting_is_clamped_and_followed) {
  for (auto [setting, threads] : {std::pair{-3, 0}, {2, 2}, {1000, 64}, {8, 8}}) {
    config_params_t::inst()->filelist_threads_size = setting;
    view->update_threads_size();
    EXPECT_EQ(view->load_thumb_threads.size(), static_cast<size_t>(threads)) << setting;
  }
}

TEST_F(filelist_loaders, lowering_the_thread_count_mid_decode_does_not_wait_for_the_decode) {
  gate_t gate;
  hook = [&](const char* loader, const path_t&, int) { return std::string(loader) == "thumb" ? gate.pass() : false; };
  run->list(named_items(8, L".jpg"));
  ASSERT_TRUE(run_until([&] { return gate.entered >= 8; }));
  config_params_t::inst()->filelist_threads_size = 1;
  view->update_threads_size();  // would hang here if it waited for a held decode
  EXPECT_EQ(view->load_thumb_threads.size(), 1u);
  gate.open();
  EXPECT_TRUE(run_until([&] { return gate.left == gate.entered; }));
  settle();
  // A dropped loader gives its claim back, so the item is not lost to the remaining loaders.
  view->update_scroll_pos();
  settle();
  EXPECT_EQ(count_items([](item_t* it) { return it->thumb_claim == 256 || it->thumb_loaded_size == 256; }), 8);
}

TEST_F(filelist_loaders, destroying_the_view_while_thumbnails_decode_neither_waits_nor_touches_it) {
  gate_t gate;
  hook = [&](const char* loader, const path_t&, int) { return std::string(loader) == "thumb" ? gate.pass() : false; };
  run->list(named_items(3, L".jpg"));
  ASSERT_TRUE(run_until([&] { return gate.entered == 3; }));
  run.reset();  // would hang if the UI thread waited for the held decodes
  EXPECT_EQ(gate.left, 0);
  gate.open();
  EXPECT_TRUE(run_until([&] { return gate.left == 3; }));
  pump_messages(300);  // the loaders end on the pool; a touch of the dead view would crash here
}

TEST_F(filelist_loaders, an_inactive_pane_stores_nothing_and_starts_over_when_active_again) {
  view->mode = view_t::report_mode;
  run->list(named_items(20));
  settle();
  ASSERT_EQ(count_items([](item_t* it) { return it->info_done != 0; }), 20);
  gate_t gate;
  hook = [&](const char* loader, const path_t&, int) { return std::string(loader) == "info" ? gate.pass() : false; };
  run->list(named_items(20));
  ASSERT_TRUE(run_until([&] { return gate.entered > 0; }));
  view->suspend_worker_thread();  // mid-pass
  gate.open();
  settle();
  EXPECT_EQ(count_items([](item_t* it) { return it->info_done != 0; }), 0) << "the stopped pass stored nothing";
  hook = nullptr;
  view->resume_worker_thread();
  settle();
  EXPECT_EQ(count_items([](item_t* it) { return it->info_done != 0; }), 20);
}

TEST_F(filelist_loaders, a_failed_navigation_into_an_archive_resumes_the_loaders_on_the_old_listing) {
  config_params_t::inst()->filelist_threads_size = 1;
  view->update_threads_size();
  gate_t gate;
  std::atomic<bool> first{true};
  load_log_t current;  // thumbnails asked while the work they were taken for is still wanted
  hook = [&](const char* loader, const path_t& path, int size) {
    if (std::string(loader) != "thumb") return false;
    if (first.exchange(false)) gate.pass();
    // As the plug-in host client does: a request for work that is no longer wanted is refused.
    if (work_mgr_t::inst().is_stale()) {
      g_worker->aborted = true;
      return false;
    }
    current.add(loader, path, size);
    return false;
  };
  run->list(named_items(3, L".jpg"));
  ASSERT_TRUE(run_until([&] { return gate.entered == 1; }));
  // A folder inside an archive read by a plug-in host: the navigation makes the loaders' work stale
  // before listing, and the listing fails (there is no such archive).
  path_t inside;
  inside.path.assign(L"C:\\t\\gone.7z\\inner");
  inside.container_len = static_cast<uint32_t>(std::wstring(L"C:\\t\\gone.7z").size() + 1);
  inside.disp_name.assign(L"inner");
  inside.attributes = SFGAO_FOLDER | ATTR_SEVEN_ZIP;
  EXPECT_EQ(navigate(inside), "failed");
  EXPECT_EQ(view->items.size(), 3u) << "the old listing stays";
  gate.open();  // the held load now finds its work stale and is refused
  settle();
  EXPECT_EQ(current.count("thumb", 256), 3) << "every picture of the old listing is asked for again";
}

// ---- Icons

TEST_F(filelist_loaders, one_extension_gets_one_fast_index_and_no_own_icon_loads) {
  hook = [](const char* loader, const path_t&, int) { return std::string(loader) == "fast"; };
  std::vector<item_t*> items = named_items(300);
  items.insert(items.begin(), make_item(L"SHORT.LNK"));
  run->list(items);
  settle();
  const int first = view->items[1]->fast_icon_index;
  EXPECT_GT(first, 0);
  EXPECT_EQ(count_items([&](item_t* it) { return it->fast_icon_index == first; }) -
                (view->items[0]->fast_icon_index == first ? 1 : 0),
            300);
  // The icon loader keeps to the icon range; there the ".txt" files cost it nothing, and the shortcut
  // in capitals is tried at every size from the icon mode's 256 down.
  int in_range = 0;
  {
    lock_t hold(view->lock);
    ASSERT_LE(view->icon_range[0], 0);
    in_range = std::min(301, std::min(view->icon_range[1] + 1, view->icon_range_size));
  }
  ASSERT_GT(in_range, 1);
  EXPECT_EQ(count_items([](item_t* it) { return it->icon_done != 0; }), in_range);
  EXPECT_EQ(log.count("icons"), 5);
  EXPECT_EQ(log.sizes_of("icons", L"SHORT.LNK"), (std::vector<int>{256, 128, 64, 32, 16}));
}

// A stored icon reaches the screen through its own repaint report, not only through the full repaint
// of a loader going idle: in list mode an item of the third column shows its icon while the fast icon
// loader is held up on its next batch.
TEST_F(filelist_loaders, a_list_mode_item_in_the_third_column_shows_its_icon_while_the_loader_still_works) {
  view->set_mode(view_t::list_mode);
  const int R = view->get_item_height(), rows = 12;
  run->place_view(600, rows * R);
  // The first column has its icons already: a rectangle computed as if every item had a row of its
  // own would cover the view's rows for them, and repaint the third column's by chance. The fast
  // loader takes 32 of the others a batch from the top: the target is in the first, the held item
  // opens the second.
  std::vector<item_t*> items;
  for (int i = 0; i < 60; ++i) items.push_back(make_item(L"d" + std::to_wstring(i), true));
  for (int i = 0; i < rows; ++i) items[i]->fast_icon_index = filesys_t::inst()->load_icon_idx_fast(&items[i]->path) + 1;
  const int target = 2 * rows + 2;
  const std::wstring target_name = L"d" + std::to_wstring(target), held_name = L"d" + std::to_wstring(rows + 32);
  gate_t before_target, second_batch;
  // A failed step still lets the held loader go, so that the view can end.
  struct open_both_t {
    gate_t& a;
    gate_t& b;
    ~open_both_t() { a.open(), b.open(); }
  } open_both{before_target, second_batch};
  hook = [&](const char* loader, const path_t& path, int) {
    if (std::string(loader) != "fast") return false;
    if (path.disp_name.c_str() == target_name) before_target.pass();
    if (path.disp_name.c_str() == held_name) second_batch.pass();
    return true;  // folders: the shell's folder icon
  };
  run->list(items);
  auto others_idle = [&] {
    lock_t hold(view->lock);
    for (view_t::loader_t* l : view->all_loaders())
      if (l != view->load_icons_fast_thread && l->busy) return false;
    return view->eco_timer->busy_ids == std::vector<uint32_t>{view_t::icons_fast_worker};
  };
  ASSERT_TRUE(run_until([&] { return before_target.entered == 1 && others_idle(); }));
  pump_messages(300);  // the idle loaders' full repaints
  // Where list mode paints the target's icon: right of the first two columns.
  RECT icon = {};
  {
    lock_t hold(view->lock);
    ASSERT_EQ(view->list_rows(), rows);
    ASSERT_GT(view->list_columns.size(), 2u);
    ASSERT_GT(view->list_columns[0], 0);
    ASSERT_GT(view->list_columns[1], 0);
    const int x = view->list_columns[0] + view->list_columns[1] + view->spacing, y = (target % rows) * R + view->spacing;
    icon = {x, y, x + view->line_height, y + view->line_height};
  }
  auto icon_pixels = [&] {
    const capture_t shot = capture_window(view->hwnd());
    int lit = 0;
    for (int y = icon.top; y < icon.bottom && y < shot.height; ++y)
      for (int x = icon.left; x < icon.right && x < shot.width; ++x) lit += shot.at(x, y) != 0;
    return lit;
  };
  EXPECT_EQ(icon_pixels(), 0) << "no icon before it is loaded";
  before_target.open();
  ASSERT_TRUE(run_until([&] { return second_batch.entered == 1; }));
  // The second batch stays held: only the stored items' own reports can repaint them meanwhile.
  EXPECT_TRUE(run_until([&] { return icon_pixels() > (icon.right - icon.left) * (icon.bottom - icon.top) / 8; }, 10000))
      << "the icon was stored but its place was not repainted";
  capture_window(view->hwnd()).save_bmp(get_module_dir() + L"filelist_list_icon_arrived.bmp");
  second_batch.open();
  settle();
}

// ---- Thumbnails

TEST_F(filelist_loaders, thumbnails_are_asked_once_per_picture_size_and_only_from_size_64) {
  view->set_mode(view_t::list_mode);
  run->list(named_items(3, L".jpg"));
  settle();
  EXPECT_EQ(log.count("thumb"), 0);
  struct step_t {
    std::function<void()> change;
    int new_256, new_300;
  } steps[] = {
      {[&] { view->set_thumb_size(64); }, 3, 0},     // eight loaders, three pictures: three loads
      {[&] { view->set_thumb_size(128); }, 0, 0},    // the 256 picture serves 128 ...
      {[&] { view->set_thumb_size(256); }, 0, 0},    // ... and 256, and a failed one is not retried
      {[&] { view->set_thumb_size(300); }, 0, 3},
      {[&] { view->set_thumb_size(48); }, 0, 0},
      {[&] { view->set_mode(view_t::list_mode); }, 0, 0},
      {[&] { view->set_mode(view_t::report_mode); }, 0, 0},
  };
  int seen_256 = 0, seen_300 = 0;
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].change();
    view->update_scroll_pos();
    settle();
    EXPECT_EQ(log.count("thumb", 256) - seen_256, steps[i].new_256) << "step " << i;
    EXPECT_EQ(log.count("thumb", 300) - seen_300, steps[i].new_300) << "step " << i;
    seen_256 = log.count("thumb", 256);
    seen_300 = log.count("thumb", 300);
  }
}

TEST_F(filelist_loaders, thumbnails_of_picture_files_come_from_the_plug_in_hosts_once_each) {
  real_hosts_t hosts("fl_thumbs");
  struct picture_t {
    const wchar_t* name;
    int w, h;
    uint32_t rgb;
  } pictures[] = {{L"small.png", 40, 30, 0xE02020}, {L"wide.png", 600, 200, 0x20C040}, {L"tall.png", 120, 360, 0x2040E0}};
  std::vector<item_t*> items;
  for (const picture_t& p : pictures) {
    item_t* item = new item_t();
    item->path = hosts.picture(p.name, p.w, p.h, p.rgb);
    items.push_back(item);
  }
  hook = [](const char* loader, const path_t&, int) { return std::string(loader) == "thumb"; };
  view->set_thumb_size(64);
  run->list(items);
  settle();
  EXPECT_EQ(log.count("thumb"), 3) << "eight loaders over three pictures: one decode each";
  for (size_t i = 0; i < std::size(pictures); ++i) {
    const picture_t& p = pictures[i];
    lock_t hold(view->lock);
    item_t* item = view->items[i];
    ASSERT_EQ(std::wstring(item->path.disp_name.c_str()), p.name);
    EXPECT_EQ(item->thumb_loaded_size, 256) << i;
    EXPECT_EQ(item->thumb_w, p.w) << i;
    EXPECT_EQ(item->thumb_h, p.h) << i;
    ASSERT_NE(item->thumb.entry, nullptr) << i;
    mmf_resource_t::mapper_t map(&item->thumb);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(map.view);
    ASSERT_NE(header, nullptr) << i;
    EXPECT_NEAR(double(header->biHeight) / header->biWidth, double(p.h) / p.w, 0.02) << i << " keeps the picture's shape";
    const uint32_t corner = reinterpret_cast<const uint32_t*>(header + 1)[0] & 0xFFFFFF;
    EXPECT_NEAR(red(corner), red(p.rgb), 24) << i;
    EXPECT_NEAR(green(corner), green(p.rgb), 24) << i;
    EXPECT_NEAR(blue(corner), blue(p.rgb), 24) << i;
  }
  run.reset();  // the loaders end before the hosts
}

TEST_F(filelist_loaders, a_new_listing_ends_the_hosts_still_decoding_for_the_old_one) {
  config_params_t::inst()->filelist_threads_size = 2;
  view->update_threads_size();
  real_hosts_t hosts("fl_hang");
  hosts.pool.files.install_plugins({L"hang.spi"});
  hosts.fs->susie_import_exts.set({L".png", L".hang"});
  // A folder of pictures the plug-in sleeps on without end, and one of a picture the hosts decode.
  const std::wstring stuck = hosts.dir + L"stuck", next = hosts.dir + L"next";
  ::CreateDirectoryW(stuck.c_str(), nullptr);
  ::CreateDirectoryW(next.c_str(), nullptr);
  for (const char* name : {"stuck\\1.hang", "stuck\\2.hang", "stuck\\3.hang", "stuck\\4.hang"})
    hosts.pool.files.file(name, std::string("HANG") + std::string(4, '\xff') + std::string(4, '\0'));
  hosts.picture(L"next\\a.png", 64, 64, 0x20C040);
  hook = [](const char* loader, const path_t&, int) { return std::string(loader) == "thumb"; };
  view->set_thumb_size(64);
  path_t folder;
  ASSERT_TRUE(hosts.fs->make_path(folder, stuck.c_str()));
  ASSERT_EQ(navigate(folder), "done");
  ASSERT_TRUE(run_until([&] { return count_of(hosts.pool.files.plugin_log(L"hang.spi"), "sleeping") == 2; }, 30000))
      << "each thumbnail loader waits on a host of its own";
  ASSERT_TRUE(hosts.fs->make_path(folder, next.c_str()));
  ASSERT_EQ(navigate(folder), "done");
  // The hosts' time-out is 60 s: a thumbnail within 20 s means the busy hosts were ended.
  EXPECT_TRUE(run_until([&] { return count_items([](item_t* it) { return it->thumb.entry != nullptr; }) == 1; },
                        20000));
  run.reset();  // the loaders end before the hosts
}

TEST_F(filelist_loaders, a_refused_thumbnail_of_stale_work_ends_the_pass_instead_of_retrying) {
  config_params_t::inst()->filelist_threads_size = 1;
  view->update_threads_size();
  // Each load is refused as the plug-in host client refuses stale work, and the work moves on again,
  // as while a navigation into an archive waits for its listing.
  hook = [this](const char* loader, const path_t&, int) {
    if (std::string(loader) != "thumb") return false;
    work_mgr_t::inst().inc_seq(view->work_id);
    g_worker->aborted = true;
    return false;
  };
  run->list(named_items(3, L".jpg"));
  settle();
  EXPECT_EQ(log.count("thumb"), 1);
  EXPECT_EQ(count_items([](item_t* it) { return it->thumb_claim != 0; }), 0) << "the item is given back";
}

// ---- Information

TEST_F(filelist_loaders, report_mode_sorted_by_name_reads_a_window_around_the_shown_part) {
  view->mode = view_t::report_mode;
  run->list(named_items(3000));
  settle();
  // From the top: 1000 steps alternate around index 0, so items 0 to 499.
  EXPECT_EQ(count_items([](item_t* it) { return it->info_done != 0; }), 500);
  EXPECT_TRUE(view->items[499]->info_done && !view->items[500]->info_done);
  view->v_bar()->set_pos(2000, true);
  view->update_scroll_pos();
  settle();
  EXPECT_EQ(count_items([](item_t* it) { return it->info_done != 0; }), 1500);
  EXPECT_TRUE(view->items[1500]->info_done && view->items[2499]->info_done);
}

TEST_F(filelist_loaders, a_sort_by_size_reads_every_item_then_sorts_again) {
  run->sort_column = 5;
  run->list(named_items(3000));
  ASSERT_TRUE(run_until([&] { return view->info_count == 3000; }));
  EXPECT_TRUE(run_until([&] { return view->last_sort_column == 5; }));
  EXPECT_EQ(count_items([](item_t* it) { return it->created == 0 && it->info_done; }), 3000)
      << "no find data: times stay 0 but the item is done";
}

TEST_F(filelist_loaders, items_removed_mid_batch_are_destroyed_without_deadlock) {
  memory_mapped_file_t sections;
  std::vector<item_t*> items = named_items(64);
  for (item_t* it : items) it->thumb = sections.alloc(4096);
  auto* section = items[0]->thumb.entry;
  gate_t gate;
  hook = [&](const char* loader, const path_t&, int) { return std::string(loader) == "info" ? gate.pass() : false; };
  view->mode = view_t::report_mode;
  run->list(items);
  ASSERT_TRUE(run_until([&] { return gate.entered > 0; }));
  view->set_items({});  // the list lets go while the loader holds them
  hook = nullptr;
  gate.open();
  // The loader's release is the last: each item's region goes with it, under the program-wide lock.
  EXPECT_TRUE(run_until([&] { return section->count == 0; }, 10000));
}

TEST_F(filelist_loaders, a_selection_away_from_the_shown_rows_is_filled_item_by_item) {
  view->mode = view_t::report_mode;
  run->list(named_items(3000));
  settle();
  {
    lock_t hold(view->lock);
    for (int i = 2100; i <= 2110; ++i) view->items[i]->selected = 1;
    view->select_first = 2100;
    view->select_last = 2110;
  }
  view->start_load_info_select();
  EXPECT_TRUE(run_until([&] {
    lock_t hold(view->lock);
    for (int i = 2100; i <= 2110; ++i)
      if (!view->items[i]->info_done) return false;
    return true;
  }));
  EXPECT_EQ(log.count("select"), 11);
}

// ---- Names

TEST_F(filelist_loaders, names_follow_the_mode) {
  run->list(named_items(10));
  settle();
  EXPECT_EQ(log.count("name"), 0) << "icon mode before the painting knows the label lines takes nothing";
  view->set_mode(view_t::list_mode);
  settle();
  EXPECT_EQ(count_items([](item_t* it) { return it->name_tex.entry != nullptr && it->name_width > 0; }), 10);
  EXPECT_EQ(count_items([](item_t* it) { return it->folder_tex.entry != nullptr; }), 0);
}

TEST_F(filelist_loaders, report_folder_texts_name_the_folder_an_item_really_lies_in) {
  sandbox_t box("fl_everything");
  everything_stand_in_t tool(without_long_prefix(box.dir()));
  ASSERT_TRUE(tool.window());
  tool.configure("when\tq\nitem\t0\tC:\\x\\y\tz.jpg\nitem\t0\tD:\\deep\tw.txt\n");
  filesys_t* fs = filesys_t::inst();
  path_t search;
  ASSERT_TRUE(fs->make_path(search, L"<Everything>\\q"));
  std::vector<filesys_t::gc_result_t*> hits;
  ASSERT_TRUE(fs->get_children(&search, &hits, sizeof(filesys_t::gc_result_t), false));
  ASSERT_EQ(hits.size(), 2u);
  std::vector<item_t*> items;
  for (filesys_t::gc_result_t* hit : hits) {
    items.push_back(new item_t());
    items.back()->path = std::move(hit->path);
  }
  filesys_t::gc_result_t::free_all(hits);
  items.push_back(make_item(L"a.txt"));
  items.back()->path.path.assign(L"C:\\a.txt");
  items.push_back(make_item(L"name"));
  items.back()->path.path.assign(L"name");
  const std::wstring folders[] = {L"C:\\x\\y", L"D:\\deep", L"C:", L""};

  view->set_mode(view_t::report_mode);
  run->list(items);
  settle();
  for (size_t i = 0; i < std::size(folders); ++i) {
    lock_t hold(view->lock);
    EXPECT_EQ(view->items[i]->folder_width, view->calc_text_width(folders[i].c_str()))
        << std::string(folders[i].begin(), folders[i].end());
  }
  EXPECT_GT(view->items[0]->folder_width, 0);
}

TEST_F(filelist_loaders, a_mode_switch_mid_pass_discards_the_batch) {
  gate_t gate;
  hook = [&](const char* loader, const path_t&, int) { return std::string(loader) == "name" ? gate.pass() : false; };
  // Hidden, the view does not paint: the painters render missing names themselves.
  ::ShowWindow(view->hwnd(), SW_HIDE);
  view->set_mode(view_t::list_mode);
  run->list(named_items(5));
  ASSERT_TRUE(run_until([&] { return gate.entered > 0; }));
  {
    // The switch as the loader sees it, without the relayout that would wake it again; icon mode
    // takes nothing until the painting knows the label lines, so whatever is stored came from the batch.
    lock_t hold(view->lock);
    view->mode = view_t::icon_mode;
    view->thumb_size = 256;
  }
  gate.open();
  settle();
  EXPECT_EQ(count_items([](item_t* it) { return it->name_tex.entry != nullptr; }), 0);
}

constexpr wchar_t loader_call_child[] = L"VELKIN_LOADER_CALL_CHILD";

// Run by the test below as a program of its own: the own-icon loader sits in a call into this thread's
// apartment, which only this thread can serve, when the view closes. No message is handled here once
// the loader may call, so only the close's wait can let the call through.
TEST_F(filelist_loaders, child_closes_the_view_while_a_loader_calls_into_the_ui_apartment) {
  if (!is_child_run(loader_call_child)) GTEST_SKIP() << "started by its parent test";
  apartment_call_t call;
  std::atomic<HRESULT> answer{S_OK};
  std::atomic<bool> called{false};
  hook = [&](const char* loader, const path_t&, int) {
    if (std::string(loader) == "icons" && !called.exchange(true)) answer = call.call_when_released();
    return false;
  };
  run->list({make_item(L"setup.exe")});
  ASSERT_TRUE(run_until([&] { return call.held(); }));
  call.release();
  run.reset();  // a plain wait for the loader never serves its call: the close hangs here
  EXPECT_EQ(answer, E_NOINTERFACE);
  EXPECT_EQ(call.asked(), 1);
}

TEST(filelist_loader_shutdown, a_view_closes_while_a_loader_sits_in_a_call_into_the_ui_threads_apartment) {
  if (is_child_run(loader_call_child)) GTEST_SKIP() << "the child itself";
  DWORD code = 1;
  ASSERT_TRUE(run_child_tests("ld_call", loader_call_child, L"filelist_loaders.child_closes_the_view_*", &code))
      << "the view's close hung while its loader waited for the UI thread";
  EXPECT_EQ(code, 0u);
}

}  // namespace
}  // namespace g_t::test
