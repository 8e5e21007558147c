// The suggestion thread and the UI thread's side of its results: inline completion, the list under the
// leaf, hovering and choosing a row.
#include "navigation/address_suggest.h"

#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>
#include <process.h>

#include <memory>

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "core/base/trace.h"
#include "core/threads/com_wait.h"
#include "filesys/filesys_t.h"
#include "navigation/address_window.h"
#include "core/async/message_loop.h"
#include "core/threads/stack_reserve.h"
#include "core/threads/thread_leave.h"

namespace g_t {

// Answers each change of the typed address with matching child folders, passing data between two
// threads under `lock`. `update` stores the text and sets the event; `thread_main` copies it,
// refreshes `children` if the parent differs, and publishes `suggestions`, `parent` and
// `result_text` together before posting `result_message`. `on_message` takes its own references,
// completes the editor's text and opens the popup, whose callbacks write back into the editor.
// `children` belongs to the thread while it runs, so `reset_` merely asks for it to be emptied,
// and the destructor touches it once the thread has ended.
std::function<void(const wchar_t* parent)> address_suggest_list_hook;

namespace {

bool same_text(const std::wstring& a, const std::wstring& b) { return same_path_text(a.c_str(), b.c_str()); }

// Whether `s` begins with `prefix`, ignoring case.
bool begins_with(const wchar_t* s, const std::wstring& prefix) {
  const size_t n = prefix.size();
  if (::wcslen(s) < n) return false;
  // An empty prefix matches every name, so a text that ends in a backslash offers all children.
  // The length check above guarantees that `s` has the `n` characters compared here.
  return n == 0 || ::CompareStringOrdinal(s, static_cast<int>(n), prefix.c_str(), static_cast<int>(n), TRUE) == CSTR_EQUAL;
}

std::wstring window_text(HWND w) {
  // One extra character because GetWindowTextW counts the terminator in its limit. The reported
  // length may exceed the real one, so the string is cut to what was copied.
  std::wstring t(static_cast<size_t>(::GetWindowTextLengthW(w)) + 1, L'\0');
  t.resize(static_cast<size_t>(::GetWindowTextW(w, t.data(), static_cast<int>(t.size()))));
  return t;
}

// Where the leaf of `text` starts, scanning forwards: after the last backslash outside "<...>".
size_t leaf_start(const wchar_t* text) {
  // In `<a\b>\c` the backslash at 2 lies at depth 1 and is passed over, while the one at 5 sets
  // the start to 6, leaving "c". An unclosed "<" hides every later backslash: `<a\b` is all leaf,
  // whereas `find_leaf` returns "b" for it.
  size_t start = 0;
  int depth = 0;
  for (size_t i = 0; text[i]; ++i) {
    if (text[i] == L'<') ++depth;
    else if (text[i] == L'>' && depth > 0) --depth;
    else if (text[i] == L'\\' && depth == 0) start = i + 1;
  }
  return start;
}

}  // namespace

void address_suggest_t::record_t::release() {
  // The count holds extra references, so a sole owner's release takes it from 0 to -1 and frees
  // the record; from 1 it drops to 0 and the record stays. Memory goes back through gc_result_t
  // because the listing handed it out as that type.
  if (ref_count.fetch_sub(1) - 1 >= 0) return;
  filesys_t::gc_result_t::free(reinterpret_cast<filesys_t::gc_result_t*>(this));
}

void address_suggest_t::release_all(std::vector<record_t*>& records) {
  for (record_t* r : records) r->release();
  records.clear();
}

std::wstring address_suggest_t::get_parent_path(const wchar_t* text) {
  return std::wstring(text, leaf_start(text));
}

std::wstring address_suggest_t::get_leaf(const wchar_t* text) { return std::wstring(text + leaf_start(text)); }

// Returns a pointer into `text`, not a copy, so it lasts only as long as that buffer does
// unchanged.
const wchar_t* address_suggest_t::find_leaf(const wchar_t* text) {
  // Backwards, ">" opens a bracketed name and "<" closes it.
  int depth = 0;
  for (size_t i = ::wcslen(text); i > 0; --i) {
    const wchar_t c = text[i - 1];
    if (c == L'>') ++depth;
    else if (c == L'<' && depth > 0) --depth;
    else if (c == L'\\' && depth == 0) return text + i;
  }
  return text;
}

address_suggest_t::address_suggest_t(address_window_t* aw) : aw(aw) {
  popup = new address_popup_t(aw->mw, this, true);
  // An auto-reset event: several updates made before the thread wakes collapse into one pass,
  // which reads the latest text. It must exist before the thread starts, since the thread waits on
  // it at once.
  if (!event_.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr)))
    trace_fail(__PRETTY_FUNCTION__, "event_.reset( ::CreateEvent( nullptr, FALSE, FALSE, nullptr ) )");
  unsigned id = 0;
  if (!thread.reset(reinterpret_cast<HANDLE>(
          ::_beginthreadex(nullptr, system_call_stack, thread_proc, this, stack_reservation, &id))))
    trace_fail(__PRETTY_FUNCTION__, "thread.reset( (HANDLE)::_beginthreadex( nullptr, system_call_stack, thread_proc, this, stack_reservation, &id ) )");
  ::SetWindowSubclass(aw->hwnd(), subclass_proc, subclass_id, reinterpret_cast<DWORD_PTR>(this));
}

address_suggest_t::~address_suggest_t() {
  // Cleared before the event is set, so that the woken thread sees 0 and leaves its loop instead
  // of starting another pass.
  running = 0;
  ::SetEvent(event_.get());
  // A listing may be inside a call into a shell handler of this thread's apartment.
  wait_dispatching_com(thread.get(), INFINITE);
  // The thread has ended, so both lists can be released without the lock.
  release_all(children);
  release_all(suggestions);
  ::RemoveWindowSubclass(aw->hwnd(), subclass_proc, subclass_id);
  delete popup;
}

void address_suggest_t::update(const wchar_t* request) {
  {
    // A request not yet picked up is simply overwritten; only the newest text matters.
    lock_t hold(lock);
    text = request;
  }
  ::SetEvent(event_.get());
}

void address_suggest_t::change_dpi(int dpi) { popup->change_dpi(dpi); }

void address_suggest_t::reset_() {
  lock_t hold(lock);
  // A parent from `get_parent_path` is empty or ends in a backslash. This text is neither, so the
  // next pass finds a difference and lists again.
  parent = L"\"\"";
  text.clear();
  result_text.clear();
  popup->reset();
  is_open = false;
  completing = 0;
  fresh_result = false;
  // The thread may be listing into `children` right now: it empties them itself on its next pass.
  clear_children = true;
  release_all(suggestions);
}

void address_suggest_t::close() {
  if (!is_open) return;
  popup->close();
  is_open = false;
}

unsigned __stdcall address_suggest_t::thread_proc(void* self) {
  static_cast<address_suggest_t*>(self)->thread_main();
  return 0;
}

void address_suggest_t::thread_main() {
  wid_scope_t scope(aw->wid);
  const HRESULT co = ::CoInitializeEx(nullptr, COINIT_DISABLE_OLE1DDE);
  const HRESULT ole = ::OleInitialize(nullptr);
  ::InitCommonControls();
  filesys_t* fs = filesys_t::inst();
  std::vector<record_t*> found;
  while (running.load()) {
    ::WaitForSingleObject(event_.get(), INFINITE);
    if (!running.load()) break;
    // Copies are taken under the lock so that the listing, which may be slow, runs without it and
    // does not block the UI thread.
    std::wstring request, listed;
    {
      lock_t hold(lock);
      request = text;
      listed = parent;
      if (clear_children) {
        clear_children = false;
        release_all(children);
      }
    }
    const std::wstring p = get_parent_path(request.c_str());
    // Going from `C:\W` to `C:\Wi` keeps the parent `C:\`, so the existing children are just
    // filtered again.
    if (!same_text(p, listed)) {
      // Recorded before the listing is tried: a parent that fails leaves no children and is not
      // retried until the parent changes.
      listed = p;
      release_all(children);
      path_t folder;
      if (fs->make_path(folder, p.c_str())) {
        if (address_suggest_list_hook) address_suggest_list_hook(p.c_str());
        std::vector<filesys_t::gc_result_t*> listing;
        // The record size is passed so that each result has room for the reference count and leaf
        // that follow the path.
        if (fs->get_children(&folder, &listing, sizeof(record_t), true)) {
          for (filesys_t::gc_result_t* g : listing) {
            auto* r = reinterpret_cast<record_t*>(g);
            r->leaf = find_leaf(r->path.path.c_str());
            children.push_back(r);
          }
        } else {
          // What a failing listing appended has no leaf: none of it is offered.
          filesys_t::gc_result_t::free_all(listing);
        }
      }
    }
    const std::wstring leaf = get_leaf(request.c_str());
    for (record_t* r : children) {
      if (!begins_with(r->leaf, leaf)) continue;
      // `children` and the published list each release their records, so every match needs a
      // reference of its own.
      r->add_ref();
      found.push_back(r);
    }
    ++passes;
    {
      lock_t hold(lock);
      if (clear_children) {
        // Reset while listing: this result belongs to nobody.
        release_all(found);
        // `clear_children` stays set and `parent` is not published, so the next pass empties the
        // children and lists afresh.
        continue;
      }
      release_all(suggestions);
      // The swap also leaves `found` empty for the next pass.
      suggestions.swap(found);
      result_text = request;
      parent = listed;
      fresh_result = true;
    }
    ::PostMessageW(aw->hwnd(), result_message, 0, 0);
  }
  release_all(found);
  leave_thread();  // the shell objects this thread made go before it leaves COM
  if (SUCCEEDED(ole)) ::OleUninitialize();
  if (SUCCEEDED(co)) ::CoUninitialize();
}

LRESULT CALLBACK address_suggest_t::subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                                  DWORD_PTR data) {
  if (message == result_message)
    call_for_loop([&] { return reinterpret_cast<address_suggest_t*>(data)->on_message(message, wparam, lparam); });
  return ::DefSubclassProc(window, message, wparam, lparam);
}

LRESULT address_suggest_t::on_message(UINT, WPARAM, LPARAM) {
  std::vector<record_t*> copy;
  // Releases whatever `copy` still holds on every way out, the early returns included.
  struct release_t {
    std::vector<record_t*>& records;
    ~release_t() { release_all(records); }
  } release_copy{copy};
  HWND editor = aw->editor;
  {
    lock_t hold(lock);
    if (!::IsWindowVisible(editor)) {
      close();
      return 0;
    }
    // A newer request is pending: its own pass answers it.
    if (!same_text(text, result_text) || !fresh_result) return 0;
    fresh_result = false;
    // With no match, or a single one already typed in full, a list would add nothing.
    if (suggestions.empty() ||
        (suggestions.size() == 1 && same_text(suggestions[0]->leaf, get_leaf(text.c_str())))) {
      close();
      return 0;
    }
    for (record_t* r : suggestions) {
      r->add_ref();
      copy.push_back(r);
    }
  }
  bool completed = false;
  const std::wstring t = window_text(editor);
  DWORD start = 0, end = 0;
  ::SendMessageW(editor, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // Completes only with the caret at the end and nothing selected; otherwise the added letters
  // would not follow the place being edited.
  if (start == end && end == t.size()) {
    const std::wstring l = get_leaf(t.c_str());
    const wchar_t* s = copy[0]->leaf;
    if (l.empty() || same_text(l, s)) {
      completing = 1;
    } else if (begins_with(s, l) && ::wcslen(s) > l.size()) {
      completing = 1;
      // The typed letters keep their case; the rest comes as the folder spells it.
      const std::wstring added = s + l.size();
      // With `C:\Wi` typed and "Windows" first, "ndows" is added and the selection runs from 10
      // back to 5. The caret stays after the typed part, and the next key replaces the addition.
      // `completing` is set beforehand because the edit control reports the change during the
      // SetWindowTextW call.
      const std::wstring whole = t + added;
      ::SetWindowTextW(editor, whole.c_str());
      ::SendMessageW(editor, EM_SETSEL, whole.size(), whole.size() - added.size());
      completed = true;
    }
  }
  if (copy.size() == 1 && completed) {
    close();
    return 0;
  }
  RECT anchor;
  get_rect(&anchor);
  std::vector<path_t*> paths;
  for (record_t* r : copy) paths.push_back(&r->path);
  // The list keeps these references while it is open and copies a row only once it comes near view.
  struct held_t {
    std::vector<record_t*> records;
    ~held_t() { release_all(records); }
  };
  auto held = std::make_shared<held_t>();
  // Moves the references over, so `release_copy` finds nothing to drop and the path pointers stay
  // valid for as long as the popup keeps `held`.
  held->records.swap(copy);
  is_open = true;
  popup->popup(&anchor, paths.data(), static_cast<int>(paths.size()), false, std::move(held));
  return 0;
}

void address_suggest_t::get_rect(RECT* rc) {
  RECT r;
  ::GetWindowRect(aw->editor, &r);
  std::wstring shown_parent;
  {
    // The thread writes `parent`, so it is copied under the lock and measured outside it.
    lock_t hold(lock);
    shown_parent = parent;
  }
  int x = r.left;
  if (!shown_parent.empty()) {
    // A screen DC used just for measuring the parent's width in the bar's font, which moves the
    // anchor from the editor's left edge to the leaf.
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, aw->font.get());
    RECT m = {0, 0, 0, 0};
    ::DrawTextW(dc, shown_parent.c_str(), static_cast<int>(shown_parent.size()), &m,
                DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    x += m.right - m.left;
  }
  *rc = {x, r.top, x, r.bottom};
}

void address_suggest_t::on_hover(address_popup_t*, path_t*, int index) {
  lock_t hold(lock);
  // The thread may have replaced `suggestions` since the rows were shown, so the index is checked
  // against the current list.
  if (index < 0 || index >= static_cast<int>(suggestions.size())) return;
  completing = 1;
  const std::wstring shown = parent + suggestions[static_cast<size_t>(index)]->leaf;
  ::SetWindowTextW(aw->editor, shown.c_str());
  ::SendMessageW(aw->editor, EM_SETSEL, shown.size(), shown.size());
}

void address_suggest_t::on_click(address_popup_t*, path_t* chosen, int) {
  ::SetWindowTextW(aw->editor, chosen->path.c_str());
  // The chosen path is already in the editor when the task is queued under the bar's window index.
  wid_scope_t scope(aw->wid);
  address_window_t* bar = aw;
  a_sync(1, false) << [bar] { bar->end_edit_async(); };
}

}  // namespace g_t
