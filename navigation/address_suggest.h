// Completion of the path typed into the address bar's editor. Each change of the text is a request; a
// thread of its own splits it into parent folder and leaf, lists the parent's folder children once per
// parent, keeps those that begin with the leaf, and posts WM_APP+1234 to the bar. The UI thread then
// completes the leaf inline and shows the matches in a pop-up list that leaves the focus in the editor.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/cs.h"
#include "core/base/handles.h"
#include "filesys/paths/path_t.h"
#include "navigation/address_popup.h"

namespace g_t {

class address_window_t;

// Called on the suggestion thread before it lists a parent folder that it made a path of; tests hold
// the thread up here.
extern std::function<void(const wchar_t* parent)> address_suggest_list_hook;

class address_suggest_t : public address_popup_t::notify_t {
 public:
  // One child of the listed parent, as the listing hands it out (the path first).
  struct record_t {
    path_t path;
    std::atomic<int32_t> ref_count;  // extra references: 0 means one owner
    const wchar_t* leaf;             // into the path's own text

    void add_ref() { ref_count.fetch_add(1); }
    // Drops a reference; the last one frees the record.
    void release();
  };

  // The message the thread posts when a result is ready.
  static constexpr UINT result_message = WM_APP + 1234;
  // The subclass id on the bar's window.
  static constexpr UINT_PTR subclass_id = 2;

  explicit address_suggest_t(address_window_t* aw);
  ~address_suggest_t();
  address_suggest_t(const address_suggest_t&) = delete;
  address_suggest_t& operator=(const address_suggest_t&) = delete;

  // A new request: the editor's whole text.
  void update(const wchar_t* text);
  void change_dpi(int dpi);
  // Empties everything for a recycled main window.
  void reset_();
  void close();

  // Everything before the leaf, its backslash included; a backslash inside "<...>" never splits.
  static std::wstring get_parent_path(const wchar_t* text);
  static std::wstring get_leaf(const wchar_t* text);
  // The start of a path text's last component, found from its end.
  static const wchar_t* find_leaf(const wchar_t* text);
  // The anchor under the first letter of the leaf (screen coordinates).
  void get_rect(RECT* rc);

  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  void on_click(address_popup_t* from, path_t* chosen, int index) override;
  void on_hover(address_popup_t* from, path_t* chosen, int index) override;

  address_window_t* aw;
  address_popup_t* popup;
  bool is_open = false;
  uint8_t completing = 0;
  std::atomic<uint8_t> running{1};
  handle_t thread;
  handle_t event_;
  CRITICAL_SECTION* lock = cs_t::inst();
  std::wstring text;
  std::wstring result_text;
  std::wstring parent = L"\"\"";
  // The thread's working set; it empties the list itself when `clear_children` asks.
  std::vector<record_t*> children;
  std::vector<record_t*> suggestions;
  // A result handed over and not yet handled: two passes post two messages, and the second must not
  // handle the same result again (it would reopen a list that the completion closed).
  bool fresh_result = false;
  // Set by reset_: the thread drops `children` and lists again on its next pass.
  bool clear_children = false;
  // Passes the thread has run (tests count them).
  std::atomic<int> passes{0};

 private:
  static unsigned __stdcall thread_proc(void* self);
  void thread_main();
  static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR data);
  static void release_all(std::vector<record_t*>& records);
};

}  // namespace g_t
