// The start-up splash: a transparent, non-activating layered window over a main window being built,
// listing the PROG steps as they run. Steps are added on the UI thread; the splash draws on a thread
// of its own at idle priority.
#pragma once
#include <windows.h>

#include <atomic>
#include <string>

#include "core/base/handles.h"
#include "core/base/prog.h"

namespace g_t {

class progress_t final : public prog_sink_t {
 public:
  static constexpr int capacity = 2048;

  struct entry_t {
    const char* text = nullptr;  // the statement's source text until the splash has converted it
    std::wstring wtext;
    std::atomic<bool> done{false};
    bool fits = false;  // layout: shown in the scrolling log
    int level = 0;      // indentation: steps still running around it
  };

  // Starts the splash over `rect` (screen coordinates) and makes it the current one.
  explicit progress_t(const RECT& rect);
  // Ends the splash thread (waiting as long as it takes) and clears the current splash.
  ~progress_t();
  progress_t(const progress_t&) = delete;
  progress_t& operator=(const progress_t&) = delete;

  // Records a step's text; null when all entries are in use (the step then just runs).
  void* add(const char* text) override;
  void done(void* entry) override;

  int count() const { return count_.load(); }
  const entry_t& entry(int i) const { return entries_[i]; }
  HWND window() const { return handle_.load(); }
  HANDLE thread() const { return thread_.get(); }

  // Levels and layout of the first n entries for a client height H and line height h; returns the
  // height reserved at the top for running steps that are not in the log.
  static int layout(entry_t* entries, int n, int H, int h);
  // Draws the first n entries into `dc` (client W x H).
  static void draw(HDC dc, HFONT font, int W, int H, int h, entry_t* entries, int n);

 private:
  static DWORD WINAPI thread_proc(void* self);
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  void run();
  void redraw();
  void copy_to_window(HDC target);

  std::atomic<HWND> handle_{nullptr};
  handle_t thread_;
  DWORD thread_id_ = 0;
  HFONT font_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ first_bitmap_ = nullptr;
  entry_t entries_[capacity];
  std::atomic<int> count_{0};
  int line_height_ = 0;
  int painted_ = 0;
  RECT rect_;
};

// The splash being shown; null when none.
extern progress_t* g_progress;

}  // namespace g_t
