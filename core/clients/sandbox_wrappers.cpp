// The requests other subsystems send through the pool: a deadline from the settings, at most four
// attempts, each on a host taken and given back. Any thread that may block; configuration_dlg on the
// UI thread.
#include <windows.h>
#include <mmsystem.h>

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "core/clients/sandbox.h"

namespace g_t {

namespace {

constexpr int max_attempts = 4;

// Gives the host back when the request scope ends, also on an exception.
struct release_guard_t {
  sandbox_t* pool;
  sandbox_t::process_t* host;
  ~release_guard_t() { pool->release_process(host); }
};

}  // namespace

template <class Request>
bool sandbox_t::with_host(bool own, Request&& request) {
  DWORD deadline = ::timeGetTime() + static_cast<DWORD>(settings().timeout_s) * 1000;
  for (int attempt = 0; attempt < max_attempts; ++attempt) {
    // No attempt begins once the deadline has passed; one without a host counts all the same.
    if (static_cast<int32_t>(deadline - ::timeGetTime()) < 0) break;
    process_t* host = get_process(own);
    if (!host) continue;
    release_guard_t guard{this, host};
    if (request(*host)) return true;

  }
  return false;
}

void* sandbox_t::get_picture(HWND owner, const char* name, void* data, int size, BITMAPINFO** info, int* info_size,
                             int* pixel_size) {
  TRACE_ENTER();
  void* pixels = nullptr;
  if (with_host(false, [&](process_t& host) {
        return (pixels = host.get_picture(owner, name, data, size, info, info_size, pixel_size)) != nullptr;
      }))
    return pixels;
  *info = nullptr;  // a failed attempt hands out no header
  return nullptr;
}

bool sandbox_t::get_picture_size(HWND owner, const char* name, void* data, int size, int* width, int* height) {
  TRACE_ENTER();
  return with_host(false, [&](process_t& host) { return host.get_picture_size(owner, name, data, size, width, height); });
}

susie_file_info_t* sandbox_t::get_archive_info(HWND owner, const char* path, std::string* plugin) {
  TRACE_ENTER();
  susie_file_info_t* records = nullptr;
  with_host(false, [&](process_t& host) { return (records = host.get_archive_info(owner, path, plugin)) != nullptr; });
  return records;
}

void* sandbox_t::get_file(HWND owner, const char* path, int position, int* size, const char* plugin, bool own) {
  TRACE_ENTER();
  void* bytes = nullptr;
  with_host(own, [&](process_t& host) { return (bytes = host.get_file(owner, path, position, size, plugin)) != nullptr; });
  return bytes;
}

std::string sandbox_t::get_file_file(HWND owner, const char* path, int position, const char* member, bool own) {
  TRACE_ENTER();
  std::string file;
  with_host(own, [&](process_t& host) { return !(file = host.get_file_file(owner, path, position, member)).empty(); });
  return file;
}

BITMAPINFO* sandbox_t::get_thumb_sf(HWND owner, ITEMIDLIST* item, int* dib_size) {
  TRACE_ENTER();
  BITMAPINFO* dib = nullptr;
  with_host(false, [&](process_t& host) { return (dib = host.get_thumb_sf(owner, item, dib_size)) != nullptr; });
  return dib;
}

bool sandbox_t::get_archive_exts(std::vector<std::wstring>* exts) {
  TRACE_ENTER();
  return with_host(false, [&](process_t& host) { return host.get_archive_exts(exts); });
}

bool sandbox_t::get_import_exts(std::vector<std::wstring>* exts) {
  TRACE_ENTER();
  return with_host(false, [&](process_t& host) { return host.get_import_exts(exts); });
}

bool sandbox_t::configuration_dlg(HWND owner, const wchar_t* plugin) {
  TRACE_ENTER();
  process_t* host = new process_t(this, 0);
  process_t* previous;
  {
    lock_t l(lock);
    previous = std::exchange(config_process, host);
    host->add_ref();  // this call's own, while it sends
  }
  if (previous) {
    previous->terminate();  // a dialog still open in it goes with it
    previous->drop_ref();
  }
  bool ok;
  {
    lock_t use(&host->lock);
    ok = host->reset_() && host->configuration_dlg(owner, 1, plugin);
  }
  host->drop_ref();
  return ok;
}

}  // namespace g_t
