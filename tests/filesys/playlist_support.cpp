// Helpers of the playlist refresh, window and shell-change tests. Test (UI) thread.
#include "tests/filesys/playlist_support.h"

#include <cstring>

#include "core/async/a_sync.h"
#include "core/async/fiber.h"
#include "core/base/cs.h"
#include "tests/support/loop_until.h"
#include "tests/support/playlist_nodes.h"
#include "tests/support/scheduler_window.h"

namespace g_t::test {

namespace {

// True as long as at least one fiber slot is taken, whoever started it.
bool any_in_use() {
  for (size_t i = 0; i < fiber_count(); ++i)
    if (fiber_at(i)->in_use) return true;
  return false;
}

// Windows stores the owner's thread id in OwningThread. Comparing it with the caller's own id
// answers only for the calling thread, and does so without entering the section or changing its
// count.
bool holds(CRITICAL_SECTION& cs) {
  return cs.OwningThread == reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(::GetCurrentThreadId()));
}

std::string wid_text() { return " w" + std::to_string(g_wid); }

}  // namespace

void use_test_scheduler() {
  // The static makes the window on the first call and keeps it for the rest of the run. A window's
  // messages go to the thread that created it, so the first call has to come from the thread that
  // pumps.
  static HWND window = make_scheduler_window(L"playlist_test_scheduler");
  (void)window;
}

bool pump_until(const std::function<bool()>& done, DWORD limit_ms) { return loop_until(done, limit_ms); }

void pump_for(DWORD ms) { loop_for(ms); }

bool run_async(std::function<void()> body) {
  use_test_scheduler();
  a_sync(1, false) << std::move(body);
  // Waits until all fibers are free, not just the one that runs the body, so fibers started by the
  // body are waited for too. False means that the time limit came first.
  return pump_until([] { return !any_in_use(); });
}

test_tree_t::test_tree_t() { root = install_pl_root(); }

test_tree_t::~test_tree_t() {
  // What a test left queued goes with the tree.
  pump_for(50);
  std::vector<pl_item_t*> queued;
  {
    lock_t l(fs->cs);
    // Both queues hold references to their nodes. They are emptied and their timers stopped under
    // one lock, so no refresh finds half of them; the references are released after the lock is
    // left.
    queued.swap(fs->update_queue);
    queued.insert(queued.end(), fs->on_update_queue.begin(), fs->on_update_queue.end());
    fs->on_update_queue.clear();
    ::KillTimer(fs->window.get(), filesys_t::refresh_timer);
    ::KillTimer(fs->window.get(), filesys_t::change_timer);
  }
  for (pl_item_t* node : queued) node->release();
  lock_t l(fs->cs);
  // The pointer is cleared before the root is released, so pl_root does not refer to a root that
  // is going away.
  if (fs->pl_root) std::exchange(fs->pl_root, nullptr)->release();
}

pl_item_t* add_assigned(pl_item_t* parent, const std::wstring& fs_path) {
  path_t target;
  // The path is resolved before the node is created, so a failure returns null with nothing to
  // free and the parent untouched.
  if (!filesys_t::inst()->make_path(target, fs_path.c_str())) return nullptr;
  auto* node = new pl_item_t();
  node->is_path_assign = 1;
  node->path = std::move(target);
  node->name = node->path.disp_name;
  lock_t l(filesys_t::inst()->cs);
  parent->add_child(node);
  filesys_t::update_pl_item_unique_path_name(node);
  // One of the three bits is enough: folders, storages and links are set to be skipped, while a
  // plain file keeps the node's initial play mode.
  if (node->path.attributes & (SFGAO_FOLDER | SFGAO_STORAGE | SFGAO_LINK)) node->play_mode = pl_play_skip;
  return node;
}

std::vector<std::wstring> child_names(pl_item_t* node) {
  lock_t l(filesys_t::inst()->cs);
  std::vector<std::wstring> names;
  // Names come in stored order, and a shuffle does not show here. The placeholder is left out, so
  // an empty result can still mean a list with one entry.
  for (pl_item_t* child : *node)
    if (!child->is_placeholder) names.push_back(child->unique_name.c_str());
  return names;
}

pl_item_t* find_named(pl_item_t* node, const wchar_t* unique_name) {
  lock_t l(filesys_t::inst()->cs);
  // The node comes back without a reference of its own and with the lock released, so it is valid
  // only as long as something else holds it.
  return node->find_child(unique_name);
}

void make_items(const std::wstring& dir, const std::vector<std::wstring>& names) {
  for (const std::wstring& name : names) {
    // A trailing backslash asks for a directory: "sub\" makes the folder sub, while "x.txt" makes
    // a file holding "data of x.txt". The file text narrows each character, so names should be
    // ASCII.
    if (!name.empty() && name.back() == L'\\')
      ::CreateDirectoryW((dir + L"\\" + name.substr(0, name.size() - 1)).c_str(), nullptr);
    else
      write_file_bytes(dir + L"\\" + name, "data of " + std::string(name.begin(), name.end()));
  }
}

view_recorder_t::view_recorder_t(std::vector<main_window_entry_t> windows) {
  for (auto& per_window : tree_lock)
    for (CRITICAL_SECTION& cs : per_window) ::InitializeCriticalSection(&cs);
  view_links_t& links = view_links_t::inst();
  links.main_windows = [windows] { return windows; };
  // The window is looked up at the time of the call, so each caller gets the lock of the window it
  // works for.
  links.tree_lock = [this](int side) { return &tree_lock[g_wid][side]; };

  auto& sc = links.shell_change;
  sc.viewer_bookmarks = [this](change_notify_t::cn_event_t*) { add("bookmarks"); };
  sc.settings_profiles = [this](change_notify_t::cn_event_t*) { add("profiles"); };
  sc.filelist = [this](change_notify_t::cn_event_t* ev) {
    add("filelist");
    change_notify_t::cn_event_t copy;
    // The event is kept for later comparison, but its item lists are not. Each pointer is replaced
    // by 1 or null and must never be followed.
    std::memcpy(&copy, ev, sizeof copy);
    copy.idl1 = copy.idl1 ? reinterpret_cast<ITEMIDLIST*>(1) : nullptr;  // whether it had one
    copy.idl2 = copy.idl2 ? reinterpret_cast<ITEMIDLIST*>(1) : nullptr;
    events.push_back(copy);
  };
  sc.tree = [this](int side, change_notify_t::cn_event_t*) { add("tree" + std::to_string(side)); };
  sc.address = [this](int side, change_notify_t::cn_event_t*) { add("address" + std::to_string(side)); };
  sc.viewer = [this](change_notify_t::cn_event_t*) { add("viewer"); };
  sc.pins = [this](change_notify_t::cn_event_t*) { add("pins"); };

  auto& pl = links.playlist;
  pl.pins = [this] { add("pl pins"); };
  pl.filelist = [this] { add("pl filelist"); };
  pl.tree = [this](int side) { add("pl tree" + std::to_string(side)); };
  pl.address = [this](int side) { add("pl address" + std::to_string(side)); };
  pl.viewer = [this] { add("pl viewer"); };
  pl.pane = [this](bool undo, bool redo) {
    add(std::string("pl pane undo ") + (undo ? "on" : "off") + " redo " + (redo ? "on" : "off"));
  };

  auto& ev = links.ev_items;
  ev.filelist = [this] { add("ev filelist"); };
  ev.address = [this](int side) { add("ev address" + std::to_string(side)); };
  ev.tree = [this](int side) { add("ev tree" + std::to_string(side)); };

  auto& ov = links.overlays;
  ov.filelist = [this] { add("ov filelist"); };
  ov.address = [this] { add("ov address"); };
  ov.tree = [this](int side) { add("ov tree" + std::to_string(side)); };
  ov.playlist = [this] { add("ov playlist"); };
}

view_recorder_t::~view_recorder_t() {
  // The links go first, since their callbacks point into this object and hand out the critical
  // sections deleted next.
  view_links_t::inst() = view_links_t();
  for (auto& per_window : tree_lock)
    for (CRITICAL_SECTION& cs : per_window) ::DeleteCriticalSection(&cs);
}

// Builds lines such as "pl filelist w0 +tree1 +fs": the call, the calling thread's window, then
// the locks that thread holds. Tests that compare whole lines therefore check the locking too.
void view_recorder_t::add(const std::string& what) {
  std::string line = what + wid_text();
  int wid = g_wid;
  // A thread that works for no window can have a number outside the table, and then no tree locks
  // are looked at.
  if (wid >= 0 && wid < MAX_WINDOW) {
    for (int side = 0; side < side_count; ++side)
      if (holds(tree_lock[wid][side])) line += " +tree" + std::to_string(side);
  }
  if (cs_t::is_held()) line += " +fs";
  calls.push_back(line);
}

size_t view_recorder_t::count(const std::string& prefix) const {
  size_t n = 0;
  // Only the start of a line has to match, so "pl tree" counts both sides and whatever locks were
  // held, while "filelist" does not count "pl filelist".
  for (const std::string& c : calls) n += c.compare(0, prefix.size(), prefix) == 0;
  return n;
}

}  // namespace g_t::test
