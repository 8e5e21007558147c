// The built-in picture adapter: common formats through the Windows Imaging Component, to 32-bit
// bottom-up pixels. Request thread only.
#pragma once
#include <wincodec.h>

#include "core/base/com_ptr.h"
#include "helpers/plugin_host/susie.h"

namespace g_t {

class susie_wic_t : public susie_t {
 public:
  susie_wic_t();  // creates the imaging factory; without one every decode fails
  ~susie_wic_t() override = default;

  int GetPluginInfo(int index, char* buffer, int length) override;
  int IsSupported(const char* name, uintptr_t dw) override;
  int GetPictureInfo(const char* input, intptr_t length, unsigned flag, susie_picture_info_t* info) override;
  int GetPicture(const char* input, intptr_t length, unsigned flag, HLOCAL* info, HLOCAL* pixels,
                 susie_progress_t progress, intptr_t data) override;
  int GetArchiveInfo(const char*, intptr_t, unsigned, HLOCAL*) override { return 1; }
  int GetFileInfo(const char*, intptr_t, const char*, unsigned, susie_file_info_t*) override { return 1; }
  int GetFile(const char*, intptr_t, char*, unsigned, susie_progress_t, intptr_t) override { return 1; }
  int ConfigurationDlg(HWND, int) override { return -1; }
  std::wstring name() override { return L"built-in WIC"; }
  bool is_image() override { return true; }

 private:
  struct decoded_t;
  // Decodes the memory block and converts it to 32-bit BGRA; false on any failure.
  bool decode(const char* input, intptr_t length, decoded_t& out);

  com_ptr_t<IWICImagingFactory> factory_;
};

}  // namespace g_t
