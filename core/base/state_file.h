// The one rule for the state files the saver writes and the settings files read at start-up: a file
// that is there but cannot be read is never written over for the run, and a file the reader refuses
// or only partly takes is moved aside whole before anything replaces it. Any thread; each store reads
// its file once.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/handles.h"

namespace g_t {

class state_file_t {
 public:
  enum class got_t {
    missing,     // neither the file nor its folder is there: the store takes its default
    read,        // every byte is in `bytes`
    too_large,   // over the store's cap: nothing the program writes comes near, so it is damaged
    unreadable,  // there, but opening or reading it failed (a lock, a denied access, a read error)
  };

  // Reads the whole file, letting others do what `share` allows meanwhile.
  state_file_t(std::wstring path, uint64_t cap, DWORD share);

  const std::wstring& path() const { return path_; }
  got_t got() const { return got_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  // What the store made of the bytes decides the file's fate; true when the store may be saved over
  // it for the rest of the run. `whole`: the reader took every byte as the writer lays them out
  // (ignored unless the file was read). A refused or partly read file, and one over the cap, is
  // moved to "<name>.bad" or the next free "<name>.bad.N"; an unreadable one, or one that could not
  // be moved, stays as it is and is noted for the user.
  bool settle(bool whole) const;

 private:
  std::wstring path_;
  got_t got_ = got_t::missing;
  std::vector<uint8_t> bytes_;
};

// Only these errors mean that a file is not there; any other failure leaves its store unsaved.
bool is_missing_error(DWORD error);

// Whether a file the system's own readers read (settings files) may be written over later: true when
// it is not there or opens for reading; otherwise it is noted for the user. `hold`, when given, keeps
// the file open for reading (sharing reads and writes) so nobody can lock it while it is read.
bool may_write_over(const std::wstring& path, file_handle_t* hold = nullptr);

// Moves `path` to the first of "<path>.bad", "<path>.bad.1", "<path>.bad.2", ... that is free, never
// replacing one; false when it could not be moved.
bool move_state_file_aside(const std::wstring& path);

// Notes a file that exists but could not be read, so the user can be told which store is not saved.
void note_unread_state_file(const std::wstring& path);
// The files noted so far, the first time only: every later call gives nothing, so the user is told
// once per run.
std::vector<std::wstring> take_unread_state_files();

}  // namespace g_t
