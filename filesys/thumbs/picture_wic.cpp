// Thumbnails encoded for the cache (JPEG, or PNG with alpha) and cached bytes decoded again, with the
// calling thread's imaging factory. Any thread.
#include <windows.h>
#include <ole2.h>
#include <wincodec.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/base/com_ptr.h"
#include "core/clients/sandbox_replies.h"
#include "filesys/filesys_t.h"
#include "filesys/thumbs/picture_convert.h"

namespace g_t {

namespace {

// A movable global block freed at the end of a scope unless it is handed out.
struct global_t {
  HGLOBAL h = nullptr;
  // On an early return the stream, declared after the block, is released first, so the block is
  // freed only when nothing writes to it any more.
  ~global_t() {
    if (h) ::GlobalFree(h);
  }
  HGLOBAL release() { return std::exchange(h, nullptr); }
};

}  // namespace

HGLOBAL filesys_t::encode_thumb(const BITMAPINFOHEADER* dib, int, bool png) {
  IWICImagingFactory* factory = tls_t::inst()->wic_factory.get();
  const int width = dib->biWidth, height = dib->biHeight;
  // A `biHeight` that is not positive is refused because the copy below counts on bottom-up rows.
  // The size check also keeps `width * 4` and the row offsets in range.
  if (width <= 0 || height <= 0 || dib->biBitCount != 32 || !picture::bytes_32bit(width, height)) return nullptr;
  const uint8_t* pixels = reinterpret_cast<const uint8_t*>(dib) + sandbox_reply::header_bytes(*dib);
  const UINT stride = static_cast<UINT>(width) * 4;

  // One byte is enough to start with, since the stream enlarges a movable block as the encoder
  // writes. FALSE keeps the block alive when the stream is released, so `memory` stays its owner
  // and can hand it to the caller.
  global_t memory{::GlobalAlloc(GMEM_MOVEABLE, 1)};
  com_ptr_t<IStream> stream;
  if (!memory.h || FAILED(::CreateStreamOnHGlobal(memory.h, FALSE, stream.put()))) return nullptr;
  com_ptr_t<IWICBitmapEncoder> encoder;
  if (FAILED(factory->CreateEncoder(png ? GUID_ContainerFormatPng : GUID_ContainerFormatJpeg, nullptr, encoder.put())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)))
    return nullptr;
  com_ptr_t<IWICBitmapFrameEncode> frame;
  com_ptr_t<IPropertyBag2> options;
  if (FAILED(encoder->CreateNewFrame(frame.put(), options.put()))) return nullptr;
  // The options must be written before `frame->Initialize`, which is what reads them. PNG has no
  // such quality setting and goes on with the bag unchanged.
  if (!png && options) {
    PROPBAG2 option = {};
    option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
    VARIANT value;
    ::VariantInit(&value);
    value.vt = VT_R4;
    value.fltVal = 0.12f;
    if (FAILED(options->Write(1, &option, &value))) return nullptr;
  }
  if (FAILED(frame->Initialize(options.get()))) return nullptr;

  com_ptr_t<IWICBitmap> bitmap;
  if (FAILED(factory->CreateBitmap(width, height, GUID_WICPixelFormat32bppBGRA, WICBitmapCacheOnDemand, bitmap.put())))
    return nullptr;
  {
    // The inner scope ends the write lock before `WriteSource` reads the bitmap. The lock's stride
    // may be wider than `width * 4`, so each side steps by its own stride and only the pixel bytes
    // of a row are copied.
    WICRect all = {0, 0, width, height};
    com_ptr_t<IWICBitmapLock> lock;
    UINT lock_stride = 0, lock_size = 0;
    BYTE* out = nullptr;
    if (FAILED(bitmap->Lock(&all, WICBitmapLockWrite, lock.put())) || FAILED(lock->GetStride(&lock_stride)) ||
        FAILED(lock->GetDataPointer(&lock_size, &out)) || lock_stride < stride)
      return nullptr;
    // The DIB is bottom-up, the bitmap top-down.
    for (int y = 0; y < height; ++y)
      std::memcpy(out + static_cast<size_t>(y) * lock_stride, pixels + static_cast<size_t>(height - 1 - y) * stride,
                  stride);
  }
  // `SetPixelFormat` writes the format it really chose back into this variable, so a constant
  // cannot be passed. JPEG has no alpha, hence the 24-bit form.
  WICPixelFormatGUID format = png ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
  WICRect all = {0, 0, width, height};
  // The order is fixed by WIC: size and format before the pixels, then the frame's commit before
  // the encoder's, which completes the container in the stream.
  if (FAILED(frame->SetSize(width, height)) || FAILED(frame->SetPixelFormat(&format)) ||
      FAILED(frame->WriteSource(bitmap.get(), &all)) || FAILED(frame->Commit()) || FAILED(encoder->Commit()))
    return nullptr;
  return memory.release();
}

// The caller owns the returned pixels and frees them with free(). `header` is filled only on
// success and stays untouched on every failure. The stream reads `data` in place, so the bytes
// must stay valid during the call.
void* filesys_t::get_picture_wic(const void* data, int size, BITMAPINFOHEADER* header) {
  if (!data || size <= 0) return nullptr;
  IWICImagingFactory* factory = tls_t::inst()->wic_factory.get();
  // WIC's own memory stream refuses a position past the bytes, so a damaged chunk length fails the
  // decode (Wine's stream on an HGLOBAL lets such a seek through and then copies from beyond it).
  com_ptr_t<IWICStream> stream;
  com_ptr_t<IWICBitmapDecoder> decoder;
  com_ptr_t<IWICBitmapFrameDecode> frame;
  com_ptr_t<IWICFormatConverter> converter;
  UINT width = 0, height = 0;
  if (FAILED(factory->CreateStream(stream.put())) ||
      FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), static_cast<DWORD>(size))) ||
      FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnLoad, decoder.put())) ||
      FAILED(decoder->GetFrame(0, frame.put())) || FAILED(factory->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeMedianCut)) ||
      FAILED(converter->GetSize(&width, &height)) || width > INT_MAX || height > INT_MAX)
    return nullptr;
  // A side of 0 or a picture too large for an int gives 0 here, so `height - 1` below cannot wrap
  // and the casts of `bytes` lose nothing.
  const uint64_t bytes = picture::bytes_32bit(static_cast<int>(width), static_cast<int>(height));
  if (!bytes) return nullptr;
  auto* pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
  if (!pixels) return nullptr;
  const UINT stride = width * 4;
  if (FAILED(converter->CopyPixels(nullptr, stride, static_cast<UINT>(bytes), pixels))) {
    std::free(pixels);
    return nullptr;
  }
  // Rows bottom-up, as every other picture of the program.
  uint8_t* row = static_cast<uint8_t*>(std::malloc(stride));
  if (!row) {
    std::free(pixels);
    return nullptr;
  }
  // Rows are swapped in pairs from the outside in, through one spare row. With a height of 5, rows
  // 0 and 4 change places, then 1 and 3, and row 2 stays.
  for (UINT top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::memcpy(row, pixels + static_cast<size_t>(top) * stride, stride);
    std::memcpy(pixels + static_cast<size_t>(top) * stride, pixels + static_cast<size_t>(bottom) * stride, stride);
    std::memcpy(pixels + static_cast<size_t>(bottom) * stride, row, stride);
  }
  std::free(row);
  // Zeroing also sets `biCompression` to BI_RGB, and the positive height set below says that the
  // rows are bottom-up.
  std::memset(header, 0, sizeof *header);
  header->biSize = sizeof *header;
  header->biWidth = static_cast<LONG>(width);
  header->biHeight = static_cast<LONG>(height);
  header->biPlanes = 1;
  header->biBitCount = 32;
  header->biSizeImage = static_cast<DWORD>(bytes);
  return pixels;
}

}  // namespace g_t
