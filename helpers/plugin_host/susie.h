// The adapter interface every decoder and archive reader of the plug-in host implements, with the
// records of the Susie plug-in interface. Used only on the host's request thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "core/base/susie_file_info.h"

namespace g_t {

// Input flags of the Susie calls: where the input is.
constexpr unsigned susie_input_file = 0;    // a path; the length argument is a position in the file
constexpr unsigned susie_input_memory = 1;  // a memory block of the given length
// Output flag of GetFile: the destination is an out local-memory handle.
constexpr unsigned susie_output_memory = 0x100;

#pragma pack(push, 1)
// What GetPictureInfo fills.
struct susie_picture_info_t {
  int32_t left, top, width, height;
  uint16_t x_density, y_density;
  int16_t colour_depth;
  HLOCAL info;  // text information
};
#pragma pack(pop)

// Progress callback of the Susie interface.
using susie_progress_t = int(WINAPI*)(int num, int denom, intptr_t data);

// One decoder or archive reader. Slots 1 to 8 take and return what the Susie export of the same name
// does; addresses, handles, lengths and positions are pointer-sized so the 64-bit build carries them.
class susie_t {
 public:
  virtual ~susie_t() = default;
  virtual int GetPluginInfo(int index, char* buffer, int length) = 0;
  // dw: the address of a buffer with the file's first bytes (at least 2048), or an open file handle.
  virtual int IsSupported(const char* name, uintptr_t dw) = 0;
  virtual int GetPictureInfo(const char* input, intptr_t length, unsigned flag, susie_picture_info_t* info) = 0;
  virtual int GetPicture(const char* input, intptr_t length, unsigned flag, HLOCAL* info, HLOCAL* pixels,
                         susie_progress_t progress, intptr_t data) = 0;
  virtual int GetArchiveInfo(const char* input, intptr_t length, unsigned flag, HLOCAL* out) = 0;
  virtual int GetFileInfo(const char* input, intptr_t length, const char* member, unsigned flag,
                          susie_file_info_t* out) = 0;
  // With susie_output_memory, `dest` is an HLOCAL* that receives the member's bytes.
  virtual int GetFile(const char* input, intptr_t position, char* dest, unsigned flag, susie_progress_t progress,
                      intptr_t data) = 0;
  virtual int ConfigurationDlg(HWND parent, int function) = 0;
  virtual std::wstring name() = 0;
  virtual bool is_image() = 0;
  // A lock to hold around IsSupported, or none.
  virtual CRITICAL_SECTION* lock() { return nullptr; }
};

// Stores `text` for GetPluginInfo: as much as fits with its NUL, never past `length` bytes. Returns
// the bytes stored, NUL included (0 for a buffer of no bytes).
int store_plugin_text(const char* text, char* buffer, int length);

}  // namespace g_t
