// The main program's link to the saver process: producers mark a kind dirty from any thread; the
// save thread sends the dirty kinds every 5 s, and the program once more when it ends.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/clients/saver_pipe.h"
#include "core/clients/saver_protocol.h"
#include "core/base/handles.h"

namespace g_t {

class saver_t {
 public:
  struct options_t {
    std::wstring pipe_name;   // "\\.\pipe\" + application name + "_saver"
    std::wstring saver_path;  // the saver in the program folder
    DWORD connect_timeout_ms = 10000;
    DWORD io_timeout_ms = 30000;
    DWORD period_ms = 5000;
    bool start_thread = true;  // off: the owner calls reset() and save() itself (tests)
  };
  // The names derived from this program's application name and folder.
  static options_t default_options();

  // The process-wide link, built with the default options on first use; starts the save thread.
  static saver_t& inst();

  // A link of its own (tests give it their own names); starts the save thread unless told not to.
  explicit saver_t(options_t options);
  ~saver_t();  // stops the save thread and closes the pipe; the saver then writes and exits
  saver_t(const saver_t&) = delete;
  saver_t& operator=(const saver_t&) = delete;

  // Appends a kind's blob; runs on a saving thread with the source's lock held.
  using source_t = void (*)(std::vector<uint8_t>& blob);
  // Registers where a kind's blob comes from and the lock that guards its data (the owner's lock,
  // the program-wide section unless the owner says otherwise). A kind without a source stays dirty.
  void set_source(saver_kind_t kind, source_t source, CRITICAL_SECTION* data_lock);

  // Never sends `kind` again: its state file exists but could not be read, so whatever the program
  // holds for it would replace the user's data. Set before the kind's source.
  void keep_off(saver_kind_t kind) { off_[kind].store(true); }

  void set_dirty(saver_kind_t kind) { flag(kind).store(true); }
  void set_playlist_dirty() { set_dirty(saver_playlist); }
  bool is_dirty(saver_kind_t kind) { return flag(kind).load(); }

  // Sends every dirty kind in kind order.
  void save();
  // The end of the program: sends what is dirty on the calling thread, then stops the save thread.
  void terminate();
  // The session ends (Windows ends the process soon after): sends what is dirty on the calling thread,
  // then lets the saver go and waits up to `wait_ms` until it has written what it holds and ended. The
  // link goes on: a later change starts a new saver.
  void end_session(DWORD wait_ms);
  // (Re)creates the pipe and (re)starts the saver; false when it did not connect in time.
  bool reset();

  DWORD saver_process_id();  // 0 while no saver is connected

 private:
  struct source_entry_t {
    source_t build = nullptr;
    CRITICAL_SECTION* lock = nullptr;
  };

  std::atomic<bool>& flag(saver_kind_t kind);
  void on_save_playlist() { send_kind(saver_playlist); }
  void on_save_pin() { send_kind(saver_pin); }
  void on_save_everything() { send_kind(saver_everything); }
  void on_save_viewer_cm() { send_kind(saver_viewer_cm); }
  void on_save_viewer_bm() { send_kind(saver_viewer_bm); }
  void send_kind(saver_kind_t kind);
  bool deliver(saver_kind_t kind, uint64_t generation, const std::vector<uint8_t>& blob);
  bool restart(saver_kind_t sending);
  static unsigned __stdcall thread_proc(void* self);
  unsigned thread_main();

  options_t options_;
  saver_pipe_t pipe;
  handle_t thread;
  unsigned thread_id = 0;
  std::atomic<bool> running{true};
  std::atomic<bool> playlist_dirty{false};
  std::atomic<bool> pin_dirty{false};
  std::atomic<bool> everything_dirty{false};
  std::atomic<bool> viewer_cm_dirty{false};
  std::atomic<bool> viewer_bm_dirty{false};
  // The link's own lock: serialises whole exchanges and restarts of the saver. Never held while a
  // data lock is taken, so a slow or restarting saver never holds up the program-wide lock.
  CRITICAL_SECTION lock;
  handle_t wake;  // set to end the save thread's pause early
  source_entry_t sources_[saver_kind_count];
  // Generation of each kind's newest built blob and of the newest one the saver acknowledged, so
  // that an older blob built on one thread never overtakes a newer one built on another.
  std::atomic<uint64_t> built_[saver_kind_count] = {};
  uint64_t sent_[saver_kind_count] = {};
  bool restarted_ = false;  // a saver was replaced during the current save round
  std::atomic<bool> off_[saver_kind_count] = {};
};

}  // namespace g_t
