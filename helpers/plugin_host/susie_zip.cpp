// The ZIP adapter's slots: listing and extraction through the helper program, two attempts each.
// Request thread only.
#include "helpers/plugin_host/susie_zip.h"

#include <shlwapi.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/base/text_utils.h"
#include "helpers/plugin_host/dot_net_record.h"

namespace g_t {

int susie_zip_t::GetPluginInfo(int index, char* buffer, int length) {
  switch (index) {
    case 0: return store_plugin_text("1.0", buffer, length);
    case 1: return store_plugin_text("ZIP", buffer, length);
    case 2: return store_plugin_text("*.zip", buffer, length);
    case 3: return store_plugin_text("zip", buffer, length);
    default: return 0;
  }
}

int susie_zip_t::IsSupported(const char* name, uintptr_t) {
  return _stricmp(::PathFindExtensionA(name), ".zip") == 0 ? 1 : 0;
}

int susie_zip_t::GetArchiveInfo(const char* input, intptr_t, unsigned, HLOCAL* out) {
  // The first request of a host finds no helper yet: its first attempt fails and starts it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int32_t n = 0;
    if (send_request(request_list, input, nullptr) && read_whole(&n, sizeof n)) {
      if (n == -1) return 1;  // the helper cannot list this archive: no restart
      if (n >= 0 && n <= max_members) {
        size_t records = static_cast<size_t>(n) + 1;  // the members and the end record
        std::unique_ptr<dot_net_file_info_t[]> in(new (std::nothrow) dot_net_file_info_t[records]);
        // Without room for the records they stay in the pipe: only a new helper is in step again.
        if (in && read_whole(in.get(), records * sizeof(dot_net_file_info_t))) {
          HLOCAL block = ::LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, records * sizeof(susie_file_info_t));
          if (!block) return 1;
          auto* members = static_cast<susie_file_info_t*>(block);
          for (size_t i = 0; i < static_cast<size_t>(n); ++i) to_susie_file_info(in[i], members[i]);
          *out = block;
          return 0;
        }
      }
    }
    restart_helper();
  }
  return 1;
}

int susie_zip_t::GetFile(const char* input, intptr_t position, char* dest, unsigned, susie_progress_t, intptr_t) {
  auto* out = reinterpret_cast<HLOCAL*>(dest);
  int32_t where = static_cast<int32_t>(position);
  for (int attempt = 0; attempt < 2; ++attempt) {
    int32_t count = 0;
    if (send_request(request_extract, input, &where) && read_whole(&count, sizeof count)) {
      if (count < 0) return 1;  // refused; nothing follows
      HLOCAL block = ::LocalAlloc(LMEM_FIXED, static_cast<SIZE_T>(count));
      if (!block) {
        restart_helper();  // the member's bytes are still in the pipe
        return 1;
      }
      if (read_whole(block, static_cast<size_t>(count))) {
        *out = block;
        return 0;
      }
      ::LocalFree(block);
    }
    restart_helper();
  }
  return 1;
}

bool susie_zip_t::send_request(int32_t code, const char* path, const int32_t* position) {
  std::wstring wide = ansi_to_wide(path);
  std::vector<uint8_t> request;
  auto put = [&](const void* p, size_t n) {
    request.insert(request.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  };
  int32_t units = static_cast<int32_t>(wide.size());
  put(&code, 4);
  put(&units, 4);
  put(wide.data(), wide.size() * sizeof(wchar_t));
  if (position) put(position, 4);
  return write_whole(request.data(), request.size());
}

}  // namespace g_t
