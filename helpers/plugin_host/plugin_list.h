// The plug-in list: every adapter of the host in priority order, with the picture and archive file
// extensions they announce, and the search for the adapter that accepts a file. Built once before
// the first request; used only on the request thread.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "helpers/plugin_host/susie.h"

namespace g_t {

struct plugin_list_t {
  std::vector<std::unique_ptr<susie_t>> adapters;  // priority order
  std::vector<std::wstring> archive_exts;          // such as ".zip"
  std::vector<std::wstring> picture_exts;          // such as ".jpg"
};

// Host modes: which Susie plug-ins a host keeps beside the built-in adapters.
constexpr int host_mode_all = 0;
constexpr int host_mode_7z = 1;   // only "7z extract library ..."
constexpr int host_mode_pdf = 2;  // only "PDF to BMP with MuPDF ..."

// The process's list (empty until built; destroyed at a normal exit, which frees the plug-ins and
// ends the archive helper program).
plugin_list_t& plugin_list();

// The built-in WIC and ZIP adapters, then the "*.spi" plug-ins of `folder` + "plugins\" that load,
// have GetPluginInfo and IsSupported, and suit `mode`; then the extension lists.
void build_plugin_list(plugin_list_t& list, const std::wstring& program_folder, int mode);
void destroy_plugin_list(plugin_list_t& list);

// Whether a plug-in of that name suits the host mode (names compared ignoring case).
bool keeps_plugin(int mode, const char* plugin_name);

// The extensions of one filter text: pieces between ";", one leading "*" dropped; empty pieces are
// skipped, since an empty entry would end the extension multi-string early.
std::vector<std::wstring> split_filter(const char* filter);

// Rebuilds both extension lists from the adapters' filters, in list order.
void collect_extensions(plugin_list_t& list);

// Moves the named adapters (first match of each name, ignoring case) to the front in the order
// given; unknown names are skipped; the rest keep their order after them.
void set_priority(plugin_list_t& list, const std::vector<std::wstring>& names);

// The next picture adapter after `after` (from the start when null or not in the list) whose
// IsSupported accepts the file; data shorter than 2048 bytes is offered zero-padded to 2048.
susie_t* find_image_plugin(plugin_list_t& list, const char* name, const void* data, size_t length, susie_t* after);
// The same over the archive adapters; `dw` (a header buffer's address or a file handle) is passed on.
// With `rewind` (the open file that `dw` is) each adapter is offered the file from its start, however
// far the ones before it read.
susie_t* find_archive_plugin(plugin_list_t& list, const char* name, uintptr_t dw, susie_t* after,
                             HANDLE rewind = nullptr);

// GetPluginInfo(index) into a 2048-byte buffer, always NUL-terminated; empty when it answers 0.
std::string plugin_info_text(susie_t& adapter, int index);

}  // namespace g_t
