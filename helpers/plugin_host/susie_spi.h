// The adapter over one Susie plug-in DLL from the "plugins" folder. Request thread only.
#pragma once
#include "helpers/plugin_host/susie.h"

namespace g_t {

class susie_spi_t : public susie_t {
 public:
  // Loads the DLL, patches its file opens to full sharing, looks up the exports and asks the
  // plug-in for its version and name once.
  susie_spi_t(const std::wstring& full_path, const std::wstring& file_name);
  ~susie_spi_t() override;
  susie_spi_t(const susie_spi_t&) = delete;
  susie_spi_t& operator=(const susie_spi_t&) = delete;

  // Whether the DLL loaded and has the two exports every request needs (GetPluginInfo, IsSupported).
  bool usable() const { return module_ && get_plugin_info_ && is_supported_; }

  int GetPluginInfo(int index, char* buffer, int length) override;
  int IsSupported(const char* name, uintptr_t dw) override;
  int GetPictureInfo(const char* input, intptr_t length, unsigned flag, susie_picture_info_t* info) override;
  int GetPicture(const char* input, intptr_t length, unsigned flag, HLOCAL* info, HLOCAL* pixels,
                 susie_progress_t progress, intptr_t data) override;
  int GetArchiveInfo(const char* input, intptr_t length, unsigned flag, HLOCAL* out) override;
  int GetFileInfo(const char* input, intptr_t length, const char* member, unsigned flag,
                  susie_file_info_t* out) override;
  int GetFile(const char* input, intptr_t position, char* dest, unsigned flag, susie_progress_t progress,
              intptr_t data) override;
  int ConfigurationDlg(HWND parent, int function) override;
  std::wstring name() override { return file_name_; }
  bool is_image() override;

 private:
  // The exports, declared with the plug-ins' calling convention.
  using get_plugin_info_fn = int(WINAPI*)(int, char*, int);
  using is_supported_fn = int(WINAPI*)(const char*, uintptr_t);
  using get_picture_info_fn = int(WINAPI*)(const char*, intptr_t, unsigned, susie_picture_info_t*);
  using get_picture_fn = int(WINAPI*)(const char*, intptr_t, unsigned, HLOCAL*, HLOCAL*, susie_progress_t, intptr_t);
  using get_archive_info_fn = int(WINAPI*)(const char*, intptr_t, unsigned, HLOCAL*);
  using get_file_info_fn = int(WINAPI*)(const char*, intptr_t, const char*, unsigned, susie_file_info_t*);
  using get_file_fn = int(WINAPI*)(const char*, intptr_t, char*, unsigned, susie_progress_t, intptr_t);
  using configuration_dlg_fn = int(WINAPI*)(HWND, int);

  HMODULE module_ = nullptr;
  std::wstring file_name_;
  get_plugin_info_fn get_plugin_info_ = nullptr;
  is_supported_fn is_supported_ = nullptr;
  get_picture_info_fn get_picture_info_ = nullptr;
  get_picture_fn get_picture_ = nullptr;
  get_archive_info_fn get_archive_info_ = nullptr;
  get_file_info_fn get_file_info_ = nullptr;
  get_file_fn get_file_ = nullptr;
  configuration_dlg_fn configuration_dlg_ = nullptr;
};

}  // namespace g_t
