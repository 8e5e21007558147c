// Test helpers around a main window's commands: a recorder of the WM_COMMAND messages a window receives,
// and a watcher thread that closes a modal box (found by caption, or as a dialog owned by a window) and
// keeps its text. Recorder: test (UI) thread; watcher: a thread of its own.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace g_t::test {

class command_recorder_t {
 public:
  // Records the commands `window` receives; the ids in `swallowed` are answered with 1 and go no further.
  explicit command_recorder_t(HWND window, std::set<int> swallowed = {}) : window_(window), swallowed_(swallowed) {
    ::SetWindowSubclass(window_, proc, reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this));
  }
  ~command_recorder_t() { ::RemoveWindowSubclass(window_, proc, reinterpret_cast<UINT_PTR>(this)); }
  command_recorder_t(const command_recorder_t&) = delete;
  command_recorder_t& operator=(const command_recorder_t&) = delete;

  int count(int id) const { return counts_.count(id) ? counts_.at(id) : 0; }
  int total() const {
    int n = 0;
    for (const auto& [id, k] : counts_) n += k;
    return n;
  }
  LPARAM last_lparam() const { return last_lparam_; }
  void clear() { counts_.clear(); }

 private:
  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR self) {
    auto* r = reinterpret_cast<command_recorder_t*>(self);
    if (message == WM_COMMAND) {
      const int id = LOWORD(wparam);
      ++r->counts_[id];
      r->last_lparam_ = lparam;
      if (r->swallowed_.count(id)) return 1;
    }
    return ::DefSubclassProc(window, message, wparam, lparam);
  }

  HWND window_;
  std::set<int> swallowed_;
  std::map<int, int> counts_;
  LPARAM last_lparam_ = 0;
};

class window_closer_t {
 public:
  // Watches for a visible top-level window of this process with `caption`, or (caption null) for a dialog
  // owned by `owner`; keeps the text of its message and closes it as Cancel (OK for a captioned box).
  explicit window_closer_t(const wchar_t* caption, HWND owner = nullptr)
      : caption_(caption ? caption : L""), owner_(owner) {
    thread_ = std::thread([this] { watch(); });
  }
  ~window_closer_t() {
    stop_ = true;
    thread_.join();
  }
  window_closer_t(const window_closer_t&) = delete;
  window_closer_t& operator=(const window_closer_t&) = delete;

  bool closed() const { return closed_.load(); }
  // The message text of the closed box (waits for the watcher to close it, up to 20 s).
  std::wstring text() {
    for (int i = 0; i < 2000 && !closed_; ++i) ::Sleep(10);
    return text_;
  }

 private:
  struct search_t {
    window_closer_t* self;
    HWND found;
  };

  void watch() {
    while (!stop_ && !closed_) {
      search_t search = {this, nullptr};
      ::EnumWindows(
          [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<search_t*>(param);
            DWORD pid = 0;
            ::GetWindowThreadProcessId(window, &pid);
            if (pid != ::GetCurrentProcessId() || !::IsWindowVisible(window)) return TRUE;
            wchar_t text[256] = {}, cls[64] = {};
            ::GetWindowTextW(window, text, 256);
            ::GetClassNameW(window, cls, 64);
            const bool match = s->self->owner_ ? (::GetWindow(window, GW_OWNER) == s->self->owner_ &&
                                                  std::wstring(cls) == L"#32770")
                                               : s->self->caption_ == text;
            if (!match) return TRUE;
            s->found = window;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&search));
      if (search.found) {
        wchar_t text[512] = {};
        ::GetDlgItemTextW(search.found, 0xFFFF, text, 512);
        text_ = text;
        ::Sleep(100);  // the box finishes showing first
        ::PostMessageW(search.found, WM_COMMAND, owner_ ? IDCANCEL : IDOK, 0);
        closed_ = true;
        return;
      }
      ::Sleep(20);
    }
  }

  std::wstring caption_;
  HWND owner_;
  std::wstring text_;
  std::atomic<bool> stop_{false}, closed_{false};
  std::thread thread_;
};

}  // namespace g_t::test
