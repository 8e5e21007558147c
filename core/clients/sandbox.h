// The plug-in host client: a process-wide pool of plug-in host processes, each reached over its own
// instance of the "_sandbox" pipe, with the requests every other subsystem sends through it.
// Requests run on worker, loader and pool threads; configuration_dlg, detach_window and the
// terminate operations on the UI thread; the reaper and the erase thread on their own.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/handles.h"
#include "core/base/susie_file_info.h"
#include "core/base/thread_record.h"

namespace g_t {

struct worker_thread_t;

class sandbox_t {
 public:
  // What the pool reads of the settings each time it needs them.
  struct host_settings_t {
    int timeout_s = 10;                  // deadline of a request and the hosts' request time-out
    std::vector<std::wstring> priority;  // plug-in names in the order the hosts try them
  };

  struct options_t {
    std::wstring pipe_name;  // "\\.\pipe\" + application name + "_sandbox"
    std::wstring host_path;  // "velkin_player_susie_host.exe" in the program folder
    // The hosts' temporary folder (the temporary path + their application name + "\"): a member file
    // they name is taken only directly inside it.
    std::string member_folder;
    DWORD connect_timeout_ms = 10000;  // a started host that has not connected by then is ended
    host_settings_t (*settings)() = nullptr;  // the program's settings by default
    // Where reply blocks come from; the caller frees them with free(). Tests make it fail.
    void* (*allocate)(size_t bytes) = nullptr;
  };
  // The names derived from this program's application name and folder, and its settings.
  static options_t default_options();

  class process_t;

  // The one pool of the program, built on first use.
  static sandbox_t* inst();

  // A pool of its own (tests give it their own names); starts the reaper and the erase thread.
  explicit sandbox_t(options_t options);
  // Ends every host and waits for each to be gone.
  ~sandbox_t();
  sandbox_t(const sandbox_t&) = delete;
  sandbox_t& operator=(const sandbox_t&) = delete;

  // Hands a host to the calling thread with its lock held and a reference added; null when the
  // thread's work is stale or no host could be had. Pair each success with release_process.
  process_t* get_process(bool own);
  void release_process(process_t* host);
  // Marks a host doomed and queues it for the erase thread.
  void erase_process(process_t* host);

  // End busy hosts (those whose lock is held) of a work id, or all hosts.
  void terminate_processes(int work_id, bool force);
  void terminate_processes_just(int work_id);
  void terminate_processes_all_reset();
  // Ends the calling window's own host, if it has one.
  void detach_window();
  // Raises every host that serves `worker` to normal priority.
  void boost_process(worker_thread_t* worker);

  // While a shell change is handled no host is handed out. Holds every host, unless one is busy (its
  // lock held by another thread): then none is held and the result is false. A held host is handed
  // out once the hold ends.
  bool hold_for_shell_change();
  void end_shell_change_hold();

  // One pass of the reaper at the time `now` (timeGetTime milliseconds).
  void reap(DWORD now);

  // Requests: each takes a host, sends one request, gives the host back and tries again on
  // failure, at most 4 times and only while the settings' deadline has not passed.
  // `pixel_size` (when given) receives the byte count of the pixels the host sent, which hold the
  // rows the header describes.
  void* get_picture(HWND owner, const char* name, void* data, int size, BITMAPINFO** info, int* info_size,
                    int* pixel_size = nullptr);
  bool get_picture_size(HWND owner, const char* name, void* data, int size, int* width, int* height);
  susie_file_info_t* get_archive_info(HWND owner, const char* path, std::string* plugin);
  void* get_file(HWND owner, const char* path, int position, int* size, const char* plugin, bool own);
  std::string get_file_file(HWND owner, const char* path, int position, const char* member, bool own);
  // `dib_size` (when given) receives the byte count of the packed bitmap, header included.
  BITMAPINFO* get_thumb_sf(HWND owner, ITEMIDLIST* item, int* dib_size = nullptr);
  bool get_archive_exts(std::vector<std::wstring>* exts);
  bool get_import_exts(std::vector<std::wstring>* exts);
  // Shows a plug-in's settings dialog in a fresh host kept until the next call; no retry.
  bool configuration_dlg(HWND owner, const wchar_t* plugin);

  const options_t& options() const { return options_; }
  host_settings_t settings() const { return options_.settings(); }
  void* allocate(size_t bytes) const { return options_.allocate(bytes); }

  // The pool's state, guarded by `lock` (the program-wide section).
  std::vector<process_t*> processes;        // pooled hosts in order of creation; the first is never reaped
  std::vector<process_t*> erase_processes;  // doomed hosts waiting for the erase thread
  process_t* window_processes[MAX_WINDOW + 1] = {};  // each window's own host
  process_t* config_process = nullptr;
  CRITICAL_SECTION* lock;
  HANDLE thread = nullptr, erase_thread = nullptr;  // the reaper and the erase thread
  HANDLE erase_event = nullptr;                     // auto reset; wakes the erase thread

 private:
  friend class process_t;
  static unsigned __stdcall entry(void* self);
  static unsigned __stdcall erase_entry(void* self);
  void thread_main();
  void erase_thread_main();
  // Under the pool lock: the host leaves its list or slot; true when one held it. With `drop` the
  // reference that list or slot held goes too.
  bool remove_from_lists(process_t* host, bool drop);
  // Under the pool lock: the pooled hosts and the windows' own hosts.
  std::vector<process_t*> all_hosts() const;
  // Whether another thread holds the host (a try without waiting).
  bool is_busy(process_t* host);
  template <class Request>
  bool with_host(bool own, Request&& request);

  std::vector<process_t*> shell_change_held_;  // hosts held for a shell change, each with a reference
  options_t options_;
  // Serialises host starts, so that exactly one instance of the pipe listens at a time and a
  // starting host can only meet its own instance. Never held with the pool lock.
  CRITICAL_SECTION start_lock;
  handle_t stop_event;  // wakes the reaper for the pool's end
  std::atomic<bool> running{true};
};

// One plug-in host process with its pipe instance. Created on the heap, reference-counted and shared
// between the pool and the thread that uses it; the thread that holds `lock` is the only one that
// talks to it.
class sandbox_t::process_t {
 public:
  process_t(sandbox_t* pool, int mode);
  ~process_t();
  process_t(const process_t&) = delete;
  process_t& operator=(const process_t&) = delete;

  // Creates the pipe instance, starts the host and waits for that very process to connect, then
  // sends the plug-in order. False when the system refused the pipe or the process, or the host never
  // connected; the host is then queued for ending.
  bool reset_();
  bool started() const { return started_; }

  // Exactly `size` bytes; a transfer that comes up short marks the host failed and queues it for
  // ending.
  bool write(const void* data, int size);
  bool read(void* data, int size);
  // Marks the host failed and queues it for ending.
  void erase();
  // Ends the host process and waits until it is gone (giving up after child_end_patience_ms). Any thread.
  void terminate();

  void add_ref() { ++refs; }
  void drop_ref() {
    if (--refs == 0) delete this;
  }

  // Requests; the caller holds the host.
  bool set_priority(std::vector<std::wstring>* names);
  void set_timeout(unsigned long ms);
  void* get_picture(HWND owner, const char* name, void* data, int size, BITMAPINFO** info, int* info_size,
                    int* pixel_size = nullptr);
  susie_file_info_t* get_archive_info(HWND owner, const char* path, std::string* plugin);
  void* get_file(HWND owner, const char* path, int position, int* size, const char* plugin);
  std::string get_file_file(HWND owner, const char* path, int position, const char* member);
  BITMAPINFO* get_thumb_sf(HWND owner, ITEMIDLIST* item, int* dib_size = nullptr);
  bool get_picture_size(HWND owner, const char* name, void* data, int size, int* width, int* height);
  bool get_archive_exts(std::vector<std::wstring>* exts);
  bool get_import_exts(std::vector<std::wstring>* exts);
  bool configuration_dlg(HWND owner, int function, const wchar_t* plugin);

  DWORD process_id() const { return process_id_; }

  // Fields guarded by the pool lock (window, work_id, seq, worker and the flags), except where said.
  int window = -1;
  int work_id = -1;
  int seq = 0;
  worker_thread_t* worker = nullptr;
  file_handle_t pipe;
  handle_t process;
  std::atomic<int> refs{1};
  std::atomic<bool> doomed{false};
  std::atomic<bool> terminated{false};
  std::atomic<bool> failed{false};
  DWORD released_at = 0;
  uint32_t command = 0;
  CRITICAL_SECTION lock;
  const int mode;  // 0 pooled host, 1 a window's own host
  bool boosted = false;
  std::atomic<bool> hold{false};

 private:
  bool send_code(uint32_t code);
  bool write_u32(uint32_t value) { return write(&value, sizeof value); }
  bool write_ansi(const char* text);
  bool write_wide(const wchar_t* text);
  bool write_window(HWND owner);
  bool read_u32(uint32_t& value) { return read(&value, sizeof value); }
  // A reply block of `count` bytes, at most `cap`: checked, allocated and read. A count over the
  // cap or a failed allocation retires the host; null then and after a short read.
  void* receive(uint32_t count, uint32_t cap);
  bool get_exts(uint32_t code, std::vector<std::wstring>* exts);
  bool transfer(bool writing, void* data, DWORD size);
  bool wait_for_client(DWORD timeout_ms);

  sandbox_t* pool_;
  DWORD process_id_ = 0;
  bool started_ = false;
  handle_t io_event_;       // manual reset, for the overlapped connect, reads and writes
  CRITICAL_SECTION handles_lock_;  // the start and terminate() on another thread meet here
};

}  // namespace g_t
