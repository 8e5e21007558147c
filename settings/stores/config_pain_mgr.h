// The four store managers of the settings window (pinned folders, resume paths, bookmarks, thumbnails):
// one pane design with a list of the store's entries, reload, an existence check on a worker thread,
// filter, select and deselect all, and delete with each store's after-steps. UI thread, but for the
// check's worker (config_pain_mgr_exist.cpp).
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/handles.h"
#include "settings/frame/config_pane.h"
#include "ui/device/font.h"

namespace g_t {

class thumb_cache_t;

class config_pain_mgr_t : public config_pane_t {
 public:
  enum state_t : uint8_t { not_tested = 0, exists = 1, missing = 2 };
  // One list line. `ref` identifies a store entry (pins, resume paths) and is compared only with the
  // addresses of entries still in the store, never followed; the texts are the pane's own copies.
  struct entry_t {
    const void* ref = nullptr;
    std::wstring text;        // shown and filtered
    std::wstring check_text;  // what the worker tests
    std::atomic<uint8_t> state{not_tested};
  };

  // One check: the progress window, its worker and the nested message loop, run by the constructor.
  class exist_work_t {
   public:
    explicit exist_work_t(config_pain_mgr_t* owner);
    ~exist_work_t();
    exist_work_t(const exist_work_t&) = delete;
    exist_work_t& operator=(const exist_work_t&) = delete;

    // Called by the worker after each entry it tested (tests hold it there).
    static std::function<void(exist_work_t* work, size_t index)> after_entry_hook;

    config_pain_mgr_t* owner;
    HWND wnd = nullptr;
    HWND cancel_btn = nullptr;
    HWND prog_static = nullptr;
    handle_t thread;
    std::atomic<uint8_t> running{1};

   private:
    static DWORD WINAPI worker_main(void* self);
    void work();
    // Whoever clears the running flag first ends the nested loop, so it gets exactly one WM_QUIT.
    void finish(bool from_worker);
    static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                          DWORD_PTR self);
  };

  // `class_name` is the pane type's; `measure` gives the list a horizontal extent of the widest text.
  config_pain_mgr_t(main_window_base_t* mw, HWND parent, const wchar_t* class_name, bool measure);
  ~config_pain_mgr_t() override;

  void on_reload();
  void on_exist();
  void on_delete();
  void on_search();
  void select_all(bool selected);
  // The index of the first line whose text is `text`, or -1.
  int find_line(const std::wstring& text) const;

  const wchar_t* class_name;
  bool measure;
  font_t font;
  HWND th_list = nullptr;
  HWND reload_btn = nullptr, exist_btn = nullptr, delete_btn = nullptr, search_btn = nullptr;
  HWND all_select_btn = nullptr, all_unselect_btn = nullptr;
  HWND search_edit = nullptr;
  std::vector<std::unique_ptr<entry_t>> entries;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

  // The store's entries, in store order, with the store lock taken by the implementation.
  virtual void load(std::vector<std::unique_ptr<entry_t>>& out) = 0;
  // The text the worker tests for `entry`; false when the entry yields none (it counts as missing).
  // Worker thread: works on the entry's copies only.
  virtual bool text_to_test(const entry_t& entry, std::wstring& out) {
    out = entry.check_text;
    return true;
  }
  virtual CRITICAL_SECTION* store_lock() = 0;
  // Removes the store entry of `entry` when it is still there. Store lock held.
  virtual void remove_from_store(const entry_t& entry) = 0;
  // The last step under the store lock, whether or not a line was selected.
  virtual void end_delete_locked() {}
  // After the lock is released, whether or not a line was selected.
  virtual void after_delete() {}

 private:
  void fill_list(bool select);
  void layout(int width, int height);
};

// "ツリー" / "ピンの管理": the folder trees' pinned folders.
class config_pain_tree_pin_mgr_t : public config_pain_mgr_t {
 public:
  config_pain_tree_pin_mgr_t(main_window_base_t* mw, HWND parent);

 protected:
  void load(std::vector<std::unique_ptr<entry_t>>& out) override;
  bool text_to_test(const entry_t& entry, std::wstring& out) override;
  CRITICAL_SECTION* store_lock() override;
  void remove_from_store(const entry_t& entry) override;
  void after_delete() override;
};

// "ビューア" / "レジュームパスの管理": the viewer's remembered positions.
class config_pain_viewer_cm_mgr_t : public config_pain_mgr_t {
 public:
  config_pain_viewer_cm_mgr_t(main_window_base_t* mw, HWND parent);

 protected:
  void load(std::vector<std::unique_ptr<entry_t>>& out) override;
  CRITICAL_SECTION* store_lock() override;
  void remove_from_store(const entry_t& entry) override;
  void end_delete_locked() override;
};

// "ビューア" / "ブックマークの管理": the viewer's bookmarks.
class config_pain_viewer_bm_mgr_t : public config_pain_mgr_t {
 public:
  config_pain_viewer_bm_mgr_t(main_window_base_t* mw, HWND parent);

 protected:
  void load(std::vector<std::unique_ptr<entry_t>>& out) override;
  CRITICAL_SECTION* store_lock() override;
  void remove_from_store(const entry_t& entry) override;
  void after_delete() override;
};

// "サムネイル" / "管理": the thumbnail cache's index.
class config_pain_thumb_mgr_t : public config_pain_mgr_t {
 public:
  config_pain_thumb_mgr_t(main_window_base_t* mw, HWND parent);

  // The cache managed; the program's own unless a test puts another in place.
  thumb_cache_t* cache = nullptr;

 protected:
  void load(std::vector<std::unique_ptr<entry_t>>& out) override;
  CRITICAL_SECTION* store_lock() override;
  void remove_from_store(const entry_t& entry) override;
  void end_delete_locked() override;

 private:
  thumb_cache_t* store();
};

}  // namespace g_t
