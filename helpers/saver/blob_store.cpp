// The saver's blob store and state-file writing; main thread, flush thread and session window thread.
#include "helpers/saver/blob_store.h"

#include <windows.h>
#include <process.h>
#include <shlobj.h>

#include <cstdlib>

#include "core/clients/saver_protocol.h"
#include "core/base/cs.h"
#include "core/base/handles.h"
#include "core/base/trace.h"

namespace g_t::saver {
namespace {

constexpr DWORD flush_period_ms = 180000;
// At the end of the pipe a file another program holds open is tried again for this long before
// the saver gives up on it; nothing else would ever write that blob.
constexpr DWORD final_retry_ms = 30000;
constexpr DWORD final_retry_step_ms = 250;

struct kind_files_t {
  const wchar_t* tmp;
  const wchar_t* bin;
};
constexpr kind_files_t kind_files[saver_kind_count] = {
    {L"playlist.tmp", L"playlist.bin"},   {L"pin.tmp", L"pin.bin"},
    {L"ev_items.tmp", L"ev_items.bin"},   {L"viewer_cm.tmp", L"viewer_cm.bin"},
    {L"viewer_bm.tmp", L"viewer_bm.bin"},
};

struct store_t {
  CRITICAL_SECTION blobs_cs;  // storing a message, taking or restoring a blob; never held over disk work
  CRITICAL_SECTION write_cs;  // one writer of the state files at a time
  std::vector<uint8_t> blobs[saver_kind_count];
  std::wstring user_dir;
  store_t() {
    ::InitializeCriticalSection(&blobs_cs);
    ::InitializeCriticalSection(&write_cs);
  }
};

// Never destroyed: the flush thread may still be inside it while the process exits.
store_t& store() {
  static store_t* s = new store_t;
  return *s;
}

// Writes `data` to the kind's ".tmp" file, flushes it and moves it over its ".bin" file; the state
// file is only ever replaced whole. A failed attempt leaves no ".tmp" file behind where it can remove it.
bool write_state_file(const kind_files_t& names, const std::vector<uint8_t>& data) {
  TRACE_ENTER();
  const std::wstring& dir = store().user_dir;
  std::wstring folder = dir.substr(0, dir.size() - 1);
  ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);  // already there in all but the first run
  std::wstring tmp = dir + names.tmp, bin = dir + names.bin;
  bool written = false;
  {
    file_handle_t file(::CreateFileW(tmp.c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     CREATE_ALWAYS, 0, nullptr));
    if (!file) return false;
    DWORD n = 0;
    written = ::WriteFile(file.get(), data.data(), static_cast<DWORD>(data.size()), &n, nullptr) &&
              n == data.size();
    // The move below is written through, but without this the new name may reach the disk before the
    // bytes do, and a power cut would leave an empty or torn state file in place of the old one.
    written = written && ::FlushFileBuffers(file.get());
  }
  if (written && ::MoveFileExW(tmp.c_str(), bin.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  ::DeleteFileW(tmp.c_str());
  return false;
}

unsigned __stdcall flush_thread(void*) {
  TRACE_ENTER();
  for (;;) {
    flush_blobs();
    ::Sleep(flush_period_ms);
  }
}

}  // namespace

void init_store(const std::wstring& user_dir) { store().user_dir = user_dir; }

void store_blob(uint32_t kind, std::vector<uint8_t>& incoming) {
  store_t& s = store();
  lock_t lock(&s.blobs_cs);
  s.blobs[kind].swap(incoming);
}

bool flush_blobs() {
  TRACE_ENTER();
  store_t& s = store();
  lock_t writing(&s.write_cs);
  bool all_written = true;
  for (uint32_t kind = 0; kind < saver_kind_count; ++kind) {
    std::vector<uint8_t> data;
    {
      lock_t lock(&s.blobs_cs);
      data.swap(s.blobs[kind]);  // taking empties it, so no blob is written twice
    }
    if (data.empty() || write_state_file(kind_files[kind], data)) continue;
    all_written = false;
    lock_t lock(&s.blobs_cs);
    if (s.blobs[kind].empty()) s.blobs[kind].swap(data);  // a newer blob wins over the failed one
  }
  return all_written;
}

void start_flush_thread() {
  uintptr_t thread = ::_beginthreadex(nullptr, 0, flush_thread, nullptr, 0, nullptr);
  TRACE(thread != 0);
  ::CloseHandle(reinterpret_cast<HANDLE>(thread));
}

void flush_and_exit() {
  TRACE_ENTER();
  // Held until the process is gone: a write the flush thread has begun ends first, and it begins
  // none after this one.
  ::EnterCriticalSection(&store().write_cs);
  for (DWORD waited = 0; !flush_blobs() && waited < final_retry_ms; waited += final_retry_step_ms)
    ::Sleep(final_retry_step_ms);
  std::exit(0);
}

}  // namespace g_t::saver
