// The Susie plug-in DLL adapter. Request thread only.
#include "helpers/plugin_host/susie_spi.h"

#include "helpers/plugin_host/import_patch.h"

namespace g_t {
namespace {

// Gives null when the module has no export of that name, which is why each slot below tests its
// pointer before the call.
template <class Fn>
Fn find_export(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

// Nothing is thrown or returned on failure: a DLL that does not load leaves every export pointer
// null, so usable() is false and each slot answers with its failure value.
susie_spi_t::susie_spi_t(const std::wstring& full_path, const std::wstring& file_name) : file_name_(file_name) {
  module_ = ::LoadLibraryW(full_path.c_str());
  if (!module_) return;
  // Comes before the first call of an export, so file opens made by those calls already go through
  // the patched imports. The DLL's own DllMain has run by then.
  patch_imports(module_);
  get_plugin_info_ = find_export<get_plugin_info_fn>(module_, "GetPluginInfo");
  is_supported_ = find_export<is_supported_fn>(module_, "IsSupported");
  get_picture_info_ = find_export<get_picture_info_fn>(module_, "GetPictureInfo");
  get_picture_ = find_export<get_picture_fn>(module_, "GetPicture");
  get_archive_info_ = find_export<get_archive_info_fn>(module_, "GetArchiveInfo");
  get_file_info_ = find_export<get_file_info_fn>(module_, "GetFileInfo");
  get_file_ = find_export<get_file_fn>(module_, "GetFile");
  configuration_dlg_ = find_export<configuration_dlg_fn>(module_, "ConfigurationDlg");
  if (!usable()) return;  // refused by the plug-in list; nothing of it is ever called
  // Both answers are dropped; is_image() asks for the version again.
  char version[4], name[2048];
  GetPluginInfo(0, version, sizeof version);
  GetPluginInfo(1, name, sizeof name);
}

susie_spi_t::~susie_spi_t() {
  // The export pointers point into the module, so no slot may be called after this.
  if (module_) ::FreeLibrary(module_);
}

int susie_spi_t::GetPluginInfo(int index, char* buffer, int length) {
  return get_plugin_info_ ? get_plugin_info_(index, buffer, length) : 0;
}

// Here 0 means "not supported", while in the picture and archive slots below 0 means success and a
// missing export gives 1.
int susie_spi_t::IsSupported(const char* name, uintptr_t dw) { return is_supported_ ? is_supported_(name, dw) : 0; }

// A missing export fails like a plug-in that cannot do the job, so the next adapter is tried.
int susie_spi_t::GetPictureInfo(const char* input, intptr_t length, unsigned flag, susie_picture_info_t* info) {
  return get_picture_info_ ? get_picture_info_(input, length, flag, info) : 1;
}

int susie_spi_t::GetPicture(const char* input, intptr_t length, unsigned flag, HLOCAL* info, HLOCAL* pixels,
                            susie_progress_t progress, intptr_t data) {
  return get_picture_ ? get_picture_(input, length, flag, info, pixels, progress, data) : 1;
}

int susie_spi_t::GetArchiveInfo(const char* input, intptr_t length, unsigned flag, HLOCAL* out) {
  return get_archive_info_ ? get_archive_info_(input, length, flag, out) : 1;
}

int susie_spi_t::GetFileInfo(const char* input, intptr_t length, const char* member, unsigned flag,
                             susie_file_info_t* out) {
  return get_file_info_ ? get_file_info_(input, length, member, flag, out) : 1;
}

int susie_spi_t::GetFile(const char* input, intptr_t position, char* dest, unsigned flag, susie_progress_t progress,
                         intptr_t data) {
  return get_file_ ? get_file_(input, position, dest, flag, progress, data) : 1;
}

// Without the export the result is -1, as in the built-in adapters, which have no dialog.
int susie_spi_t::ConfigurationDlg(HWND parent, int function) {
  return configuration_dlg_ ? configuration_dlg_(parent, function) : -1;
}

bool susie_spi_t::is_image() {
  // Zeroed so that a plug-in that stores nothing counts as no image plug-in. The third character
  // decides: "00IN" gives true, "00AM" false.
  char version[4] = {};
  GetPluginInfo(0, version, sizeof version);
  return version[2] == 'I';
}

}  // namespace g_t
