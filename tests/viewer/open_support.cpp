// Generated folder trees, a viewer pane and async operations for the opening tests. Test (UI) thread.
#include "tests/viewer/open_support.h"

#include <windows.h>

#include "core/async/message_loop.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "tests/support/async_op.h"
#include "tests/support/make_dirs.h"
#include "tests/support/ui_thread.h"

namespace g_t::test {

// Runs the viewer's opening functions to their end and turns what the view then shows into plain
// strings. A body is started as an async operation, and a message loop runs until its result text
// is no longer "running" or 20 seconds have passed. The cursor memory and the import extensions
// are global, so they are set up before a test and cleared after it. Tests name files relative to
// the sandbox folder, and the view's paths are cut back to that form.
void viewer_open_test_t::SetUpTestSuite() { prepare_ui_thread(); }

void viewer_open_test_t::SetUp() {
  box = std::make_unique<sandbox_t>("vopen");
  base = box->plain_dir();
  filesys_t::inst()->susie_import_exts.set({L".png"});
  clear_memory();
  run = std::make_unique<pages_run_t>();
}

void viewer_open_test_t::TearDown() {
  // The pane goes first: closing it files its position in the cursor memory, which is cleared only
  // after that.
  run.reset();
  clear_memory();
  filesys_t::inst()->susie_import_exts.set({});
  box.reset();
}

void viewer_open_test_t::clear_memory() {
  lock_t l(viewer_view_t::get_store_lock());
  for (viewer_view_t::cursor_memory_entry_t* e : viewer_view_t::get_cursor_memory()) delete e;
  viewer_view_t::get_cursor_memory().clear();
}

std::string viewer_open_test_t::run_op(std::function<void()> body) { return wait_op(start_op(std::move(body))); }

std::shared_ptr<std::string> viewer_open_test_t::start_op(std::function<void()> body) {
  return start_async_op(0, std::move(body));
}

std::string viewer_open_test_t::wait_op(const std::shared_ptr<std::string>& result) {
  const DWORD start = ::GetTickCount();
  // The timer brings a message every 10 ms, so the loop gets to check its condition again even
  // when nothing else is posted.
  UINT_PTR timer = ::SetTimer(nullptr, 0, 10, nullptr);
  message_loop([&] { return *result != "running" || ::GetTickCount() - start > 20000; });
  ::KillTimer(nullptr, timer);
  return *result;
}

void viewer_open_test_t::files(const std::vector<std::wstring>& relative) {
  for (const std::wstring& name : relative) {
    // For "sub\x.png" the last backslash is at 3, so folder "sub" is made and the name starts at
    // 4. For "t\a\" the name would start at the end of the text, so only the folders are made.
    const size_t last = name.rfind(L'\\');
    const std::wstring at = last == std::wstring::npos ? base : make_dirs(base, name.substr(0, last));
    const size_t start = last == std::wstring::npos ? 0 : last + 1;
    if (start < name.size()) write_file_bytes(at + L"\\" + name.substr(start), "not a picture");
  }
}

std::wstring viewer_open_test_t::full(const std::wstring& relative) const {
  return relative.empty() ? base : base + L"\\" + relative;
}

g_t::path_t viewer_open_test_t::make(const std::wstring& relative) const {
  g_t::path_t p;
  EXPECT_TRUE(filesys_t::inst()->make_path(p, full(relative).c_str())) << "no item for " << full(relative).size();
  return p;
}

std::string viewer_open_test_t::open(const std::wstring& relative, int mode) {
  g_t::path_t p = make(relative);
  viewer_view_t* v = view();
  return run_op([v, p, mode] { v->set_path_async(p, mode, true, nullptr, 0); });
}

std::vector<std::wstring> viewer_open_test_t::pages() const {
  std::vector<std::wstring> out;
  for (viewer_view_t::item_t* item : view()->items) out.push_back(filesys_t::get_filename(item->path.path.c_str()));
  return out;
}

std::wstring viewer_open_test_t::current() const {
  const viewer_view_t* v = view();
  if (v->page < 0 || v->page >= static_cast<int>(v->items.size())) return L"(none)";
  return filesys_t::get_filename(v->items[v->page]->path.path.c_str());
}

namespace {

std::wstring relative_to(const std::wstring& base, const wchar_t* text) {
  const std::wstring t = text;
  // The comparison ignores case. With base "X\box", the text "x\BOX\one" gives "one", as the
  // backslash after the base is skipped too.
  if (t.size() >= base.size() && ::lstrcmpiW(t.substr(0, base.size()).c_str(), base.c_str()) == 0)
    return t.size() == base.size() ? L"" : t.substr(base.size() + 1);
  return L"(outside) " + t;
}

}  // namespace

// The view holds display texts from the desktop down, so the base to cut off is the sandbox's own
// item text and not its file system path.
std::wstring viewer_open_test_t::shown_folder() const { return relative_to(text_of(L""), view()->folder.path.c_str()); }

std::wstring viewer_open_test_t::opened() const { return relative_to(text_of(L""), view()->opened.path.c_str()); }

std::wstring viewer_open_test_t::text_of(const std::wstring& relative) const { return make(relative).path.c_str(); }

}  // namespace g_t::test
