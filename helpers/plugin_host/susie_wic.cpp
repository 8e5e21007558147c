// The WIC picture adapter. Request thread only.
#include "helpers/plugin_host/susie_wic.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace g_t {
namespace {

// Filter and description from index 2 on.
const char* const wic_filters[] = {"*.jpg", "jpeg",  "*.jpeg", "jpeg",   "*.bmp", "bitmap", "*.png",
                                   "png",   "*.gif", "gif",    "*.ico",  "icon",  "*.tif",  "tiff",
                                   "*.tiff", "tiff", "*.wdp",  "wdp",    "*.hdp", "hdp"};
const char* const wic_extensions[] = {".jpg", ".jpeg", ".bmp", ".png", ".gif", ".ico", ".tif", ".tiff", ".wdp", ".hdp"};

}  // namespace

struct susie_wic_t::decoded_t {
  com_ptr_t<IWICStream> stream;
  com_ptr_t<IWICBitmapDecoder> decoder;
  com_ptr_t<IWICBitmapFrameDecode> frame;
  com_ptr_t<IWICFormatConverter> converter;
  UINT width = 0, height = 0;
  ~decoded_t() {
    converter.reset();
    frame.reset();
    decoder.reset();
    stream.reset();
  }
};

susie_wic_t::susie_wic_t() {
  ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     factory_.put_void());
}

int susie_wic_t::GetPluginInfo(int index, char* buffer, int length) {
  if (index == 0) return store_plugin_text("1.0", buffer, length);
  if (index == 1) return store_plugin_text("WIC", buffer, length);
  if (index >= 2 && index < 2 + static_cast<int>(std::size(wic_filters)))
    return store_plugin_text(wic_filters[index - 2], buffer, length);
  return 0;
}

int susie_wic_t::IsSupported(const char* name, uintptr_t) {
  const char* ext = ::PathFindExtensionA(name);
  for (const char* known : wic_extensions)
    if (_stricmp(ext, known) == 0) return 1;
  return 0;
}

// The input is always taken as a memory block, whatever the flag says. The decoder reads it through
// WIC's own memory stream, which refuses a position past the bytes: a damaged chunk length then fails
// the decode. (Wine's stream on an HGLOBAL lets such a seek through and then copies from beyond the
// block.) The bytes stay the caller's for the whole call.
bool susie_wic_t::decode(const char* input, intptr_t length, decoded_t& d) {
  if (!factory_ || !input || length <= 0 || static_cast<uint64_t>(length) > 0xFFFFFFFFu) return false;
  return SUCCEEDED(factory_->CreateStream(d.stream.put())) &&
         SUCCEEDED(d.stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(input)),
                                                   static_cast<DWORD>(length))) &&
         SUCCEEDED(factory_->CreateDecoderFromStream(d.stream.get(), nullptr, WICDecodeMetadataCacheOnLoad,
                                                     d.decoder.put())) &&
         SUCCEEDED(d.decoder->GetFrame(0, d.frame.put())) &&
         SUCCEEDED(factory_->CreateFormatConverter(d.converter.put())) &&
         SUCCEEDED(d.converter->Initialize(d.frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                           nullptr, 0.0, WICBitmapPaletteTypeMedianCut)) &&
         SUCCEEDED(d.converter->GetSize(&d.width, &d.height));
}

int susie_wic_t::GetPictureInfo(const char* input, intptr_t length, unsigned, susie_picture_info_t* info) {
  decoded_t d;
  if (!decode(input, length, d)) return 1;
  info->width = static_cast<int32_t>(d.width);
  info->height = static_cast<int32_t>(d.height);
  return 0;
}

int susie_wic_t::GetPicture(const char* input, intptr_t length, unsigned, HLOCAL* info, HLOCAL* pixels,
                            susie_progress_t, intptr_t) {
  decoded_t d;
  if (!decode(input, length, d)) return 1;
  // The whole picture must fit one 32-bit byte count on the pipe.
  uint64_t stride = uint64_t(d.width) * 4, size = stride * d.height;
  if (size == 0 || size > 0x7FFFFFFF) return 1;

  HLOCAL header_block = ::LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, 44);
  if (!header_block) return 1;
  auto* header = static_cast<BITMAPINFOHEADER*>(::LocalLock(header_block));
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = static_cast<LONG>(d.width);
  header->biHeight = static_cast<LONG>(d.height);  // positive: bottom-up rows
  header->biPlanes = 1;
  header->biBitCount = 32;
  header->biCompression = BI_RGB;
  header->biSizeImage = static_cast<DWORD>(size);
  ::LocalUnlock(header_block);

  HLOCAL pixel_block = ::LocalAlloc(LMEM_MOVEABLE, static_cast<SIZE_T>(size));
  if (!pixel_block) {
    ::LocalFree(header_block);
    return 1;
  }
  auto* rows = static_cast<BYTE*>(::LocalLock(pixel_block));
  WICRect all = {0, 0, static_cast<INT>(d.width), static_cast<INT>(d.height)};
  if (FAILED(d.converter->CopyPixels(&all, static_cast<UINT>(stride), static_cast<UINT>(size), rows))) {
    ::LocalUnlock(pixel_block);
    ::LocalFree(pixel_block);
    ::LocalFree(header_block);
    return 1;
  }
  // WIC gives the top row first; the header's positive height says bottom row first.
  for (UINT top = 0, bottom = d.height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(rows + top * stride, rows + (top + 1) * stride, rows + bottom * stride);
  ::LocalUnlock(pixel_block);
  *info = header_block;
  *pixels = pixel_block;
  return 0;
}

}  // namespace g_t
