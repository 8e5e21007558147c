// The plug-in list: building, extension lists, priority order and the adapter search. Request
// thread only.
#include "helpers/plugin_host/plugin_list.h"

#include <windows.h>

#include <cstring>

#include "core/base/text_utils.h"
#include "helpers/plugin_host/susie_spi.h"
#include "helpers/plugin_host/susie_wic.h"
#include "helpers/plugin_host/susie_zip.h"

namespace g_t {
namespace {

// Keeps the adapters in one vector whose order is the priority, derives the extension lists from
// it, and answers searches by asking the adapters from front to back. A caller goes on with a
// search by passing back the adapter it got last, so the list must not be rebuilt or reordered
// between those calls.
constexpr int info_buffer = 2048;
constexpr size_t header_size = 2048;

// The last adapter gives the size of the list, which ends the search; null or an unknown adapter
// gives 0, which starts it over.
size_t index_after(const plugin_list_t& list, const susie_t* after) {
  for (size_t i = 0; i < list.adapters.size(); ++i)
    if (list.adapters[i].get() == after) return i + 1;
  return 0;
}

susie_t* find_next(plugin_list_t& list, bool image, const char* name, uintptr_t dw, susie_t* after,
                   HANDLE rewind = nullptr) {
  for (size_t i = index_after(list, after); i < list.adapters.size(); ++i) {
    susie_t* adapter = list.adapters[i].get();
    if (adapter->is_image() != image) continue;
    if (rewind) ::SetFilePointer(rewind, 0, nullptr, FILE_BEGIN);
    // An adapter may have no lock. Where there is one, it is held for the IsSupported call alone
    // and is free again when the caller uses the adapter.
    CRITICAL_SECTION* lock = adapter->lock();
    if (lock) ::EnterCriticalSection(lock);
    int accepted = adapter->IsSupported(name, dw);
    if (lock) ::LeaveCriticalSection(lock);
    if (accepted) return adapter;
  }
  return nullptr;
}

}  // namespace

plugin_list_t& plugin_list() {
  static plugin_list_t list;
  return list;
}

std::string plugin_info_text(susie_t& adapter, int index) {
  char buffer[info_buffer] = {};
  if (adapter.GetPluginInfo(index, buffer, info_buffer) == 0) return {};
  // A plug-in that fills the whole buffer may leave no NUL, and the string is built up to the
  // first one.
  buffer[info_buffer - 1] = 0;
  return buffer;
}

// Compares prefixes of 18 and 21 characters, so the rest of the name, such as a version, does not
// matter.
bool keeps_plugin(int mode, const char* plugin_name) {
  if (mode == host_mode_7z) return _strnicmp(plugin_name, "7z extract library", 18) == 0;
  if (mode == host_mode_pdf) return _strnicmp(plugin_name, "PDF to BMP with MuPDF", 21) == 0;
  return true;
}

// "*.jpg;*.png" gives ".jpg" and ".png"; a lone "*" is empty once its star is dropped, and adds
// nothing.
std::vector<std::wstring> split_filter(const char* filter) {
  std::vector<std::wstring> out;
  for (const char* p = filter;;) {
    const char* end = std::strchr(p, ';');
    std::string piece(p, end ? static_cast<size_t>(end - p) : std::strlen(p));
    if (!piece.empty() && piece[0] == '*') piece.erase(0, 1);
    if (!piece.empty()) out.push_back(ansi_to_wide(piece.c_str()));
    if (!end) break;
    p = end + 1;
  }
  return out;
}

void collect_extensions(plugin_list_t& list) {
  list.archive_exts.clear();
  list.picture_exts.clear();
  for (auto& adapter : list.adapters) {
    auto& exts = adapter->is_image() ? list.picture_exts : list.archive_exts;
    // Susie puts the filters at even indexes from 2 and their descriptions at the odd ones
    // between; the first answer of 0 ends this adapter's filters.
    for (int index = 2;; index += 2) {
      char buffer[info_buffer] = {};
      if (adapter->GetPluginInfo(index, buffer, info_buffer) == 0) break;
      buffer[info_buffer - 1] = 0;
      for (std::wstring& ext : split_filter(buffer)) exts.push_back(std::move(ext));
    }
  }
}

// Replaces any earlier list. The built-in adapters go in first, so they are asked before the
// plug-ins until set_priority moves them.
void build_plugin_list(plugin_list_t& list, const std::wstring& program_folder, int mode) {
  destroy_plugin_list(list);
  list.adapters.push_back(std::make_unique<susie_wic_t>());
  list.adapters.push_back(std::make_unique<susie_zip_t>());
  std::wstring folder = program_folder + L"plugins\\";
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW((folder + L"*.spi").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      auto spi = std::make_unique<susie_spi_t>(folder + found.cFileName, found.cFileName);
      // Every request asks a plug-in for its name and whether it accepts a file: without either
      // export it cannot take part.
      if (spi->usable() && keeps_plugin(mode, plugin_info_text(*spi, 1).c_str())) list.adapters.push_back(std::move(spi));
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
  }
  collect_extensions(list);
}

void destroy_plugin_list(plugin_list_t& list) {
  list.adapters.clear();
  list.archive_exts.clear();
  list.picture_exts.clear();
}

// Each match leaves `rest`, so a name given twice cannot add one adapter twice. A, B, C with the
// names C, A becomes C, A, B.
void set_priority(plugin_list_t& list, const std::vector<std::wstring>& names) {
  std::vector<std::unique_ptr<susie_t>> rest = std::move(list.adapters);
  list.adapters.clear();
  for (const std::wstring& name : names) {
    for (auto it = rest.begin(); it != rest.end(); ++it) {
      std::wstring adapter_name = (*it)->name();
      if (::CompareStringOrdinal(adapter_name.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL) {
        list.adapters.push_back(std::move(*it));
        // Erasing invalidates the loop's iterator, so the loop must end here.
        rest.erase(it);
        break;
      }
    }
  }
  for (auto& adapter : rest) list.adapters.push_back(std::move(adapter));
}

susie_t* find_image_plugin(plugin_list_t& list, const char* name, const void* data, size_t length, susie_t* after) {
  std::vector<uint8_t> padded;
  // IsSupported gets an address without a length, so a 100-byte file is offered with 1948 zero
  // bytes behind it. The copy lives only for this search.
  if (length < header_size) {
    padded.assign(header_size, 0);
    if (length) std::memcpy(padded.data(), data, length);
    data = padded.data();
  }
  return find_next(list, true, name, reinterpret_cast<uintptr_t>(data), after);
}

susie_t* find_archive_plugin(plugin_list_t& list, const char* name, uintptr_t dw, susie_t* after, HANDLE rewind) {
  return find_next(list, false, name, dw, after, rewind);
}

}  // namespace g_t
