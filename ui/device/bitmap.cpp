// Decoding PNG images into Direct2D bitmaps and their grey copies, or into GDI bitmaps. UI thread.
#include "ui/device/bitmap.h"

#include <wincodec.h>

#include "core/base/com_ptr.h"
#include "core/base/trace.h"
#include "resources/resource_ids.h"
#include "ui/device/step.h"

namespace g_t {

void gray_out_pixels(uint8_t* pixels, int width, int height, int stride) {
  for (int y = 0; y < height; ++y) {
    uint8_t* p = pixels + static_cast<ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x, p += 4) {
      uint8_t g = static_cast<uint8_t>((p[3] * 63) >> 8);
      p[0] = p[1] = p[2] = g;
    }
  }
}

namespace {

// PNG resource `id` (type 50) of the program's own module; it stays mapped while the module is loaded.
void* find_image(int id, DWORD* size) {
  HRSRC rsrc;
  TRACE_AS(rsrc = ::FindResourceW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(UNKNOWN_TYPE)),
           "rsrc = ::FindResource( ::GetModuleHandle( nullptr ), MAKEINTRESOURCE( id ), "
           "MAKEINTRESOURCE( UNKNOWN_TYPE ) )");
  HGLOBAL mem = ::LoadResource(::GetModuleHandleW(nullptr), rsrc);
  *size = ::SizeofResource(::GetModuleHandleW(nullptr), rsrc);
  return ::LockResource(mem);
}

// The image in memory as premultiplied 32-bit BGRA pixels.
com_ptr_t<IWICFormatConverter> decode_pbgra(IWICImagingFactory* wic_factory, void* data, int size) {
  com_ptr_t<IWICStream> wic_stream;
  TRACE_AS(SUCCEEDED(wic_factory->CreateStream(wic_stream.put())),
           "SUCCEEDED ( wic_factory->CreateStream( &wic_stream ) )");
  wic_stream->InitializeFromMemory(static_cast<BYTE*>(data), static_cast<DWORD>(size));
  com_ptr_t<IWICBitmapDecoder> wic_bd;
  TRACE_AS(SUCCEEDED(wic_factory->CreateDecoderFromStream(wic_stream.get(), nullptr, WICDecodeMetadataCacheOnLoad,
                                                          wic_bd.put())),
           "SUCCEEDED ( wic_factory->CreateDecoderFromStream( wic_stream, 0, WICDecodeMetadataCacheOnLoad, "
           "&wic_bd ) )");
  com_ptr_t<IWICBitmapFrameDecode> wic_bfd;
  TRACE_AS(SUCCEEDED(wic_bd->GetFrame(0, wic_bfd.put())), "SUCCEEDED ( wic_bd->GetFrame( 0, &wic_bfd ) )");
  com_ptr_t<IWICFormatConverter> wic_fc;
  TRACE_AS(SUCCEEDED(wic_factory->CreateFormatConverter(wic_fc.put())),
           "SUCCEEDED ( wic_factory->CreateFormatConverter( &wic_fc ) )");
  TRACE_AS(SUCCEEDED(wic_fc->Initialize(wic_bfd.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                        nullptr, 0.0f, WICBitmapPaletteTypeMedianCut)),
           "SUCCEEDED ( wic_fc->Initialize ( wic_bfd, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, "
           "nullptr, 0.0f, WICBitmapPaletteTypeMedianCut ) )");
  return wic_fc;
}

com_ptr_t<IWICImagingFactory> make_wic_factory() {
  com_ptr_t<IWICImagingFactory> wic_factory;
  TRACE_AS(SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_ALL, __uuidof(IWICImagingFactory),
                                        wic_factory.put_void())),
           "SUCCEEDED ( ::CoCreateInstance( CLSID_WICImagingFactory, nullptr, CLSCTX_ALL, "
           "__uuidof(IWICImagingFactory), (void **)&wic_factory ) )");
  return wic_factory;
}

}  // namespace

int load_bitmap(ID2D1RenderTarget* rt, int id, ID2D1Bitmap** bitmap, ID2D1Bitmap** grayout) {
  TRACE_ENTER();
  DWORD size = 0;
  void* data = find_image(id, &size);
  return load_bitmap(rt, data, static_cast<int>(size), bitmap, grayout);
}

bitmap_handle_t load_dib(int id, SIZE* size) {
  TRACE_ENTER();
  DWORD bytes = 0;
  void* data = find_image(id, &bytes);
  com_ptr_t<IWICImagingFactory> wic_factory = make_wic_factory();
  com_ptr_t<IWICFormatConverter> wic_fc = decode_pbgra(wic_factory.get(), data, static_cast<int>(bytes));
  UINT width = 0, height = 0;
  wic_fc->GetSize(&width, &height);
  BITMAPINFO bi = {};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), static_cast<LONG>(width), -static_cast<LONG>(height), 1, 32, BI_RGB};
  void* bits = nullptr;
  bitmap_handle_t dib;
  TRACE_AS(dib.reset(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0)),
           "dib.reset( ::CreateDIBSection( nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0 ) )");
  TRACE_AS(SUCCEEDED(wic_fc->CopyPixels(nullptr, width * 4, width * 4 * height, static_cast<BYTE*>(bits))),
           "SUCCEEDED ( wic_fc->CopyPixels( nullptr, width * 4, width * 4 * height, bits ) )");
  *size = {static_cast<LONG>(width), static_cast<LONG>(height)};
  return dib;
}

int load_bitmap(ID2D1RenderTarget* render_target, void* data, int size, ID2D1Bitmap** bitmap,
                ID2D1Bitmap** grayout) {
  TRACE_ENTER();
  com_ptr_t<IWICImagingFactory> wic_factory = make_wic_factory();
  com_ptr_t<IWICFormatConverter> wic_fc = decode_pbgra(wic_factory.get(), data, size);
  TRACE_AS(SUCCEEDED(render_target->CreateBitmapFromWicBitmap(wic_fc.get(), nullptr, bitmap)),
           "SUCCEEDED ( render_target->CreateBitmapFromWicBitmap( wic_fc, nullptr, bitmap ) )");
  UINT width = 0, height = 0;
  wic_fc->GetSize(&width, &height);
  if (!grayout) return static_cast<int>(height);

  com_ptr_t<IWICBitmap> wic_bitmap;
  TRACE_AS(SUCCEEDED(wic_factory->CreateBitmapFromSource(wic_fc.get(), WICBitmapCacheOnDemand, wic_bitmap.put())),
           "SUCCEEDED ( wic_factory->CreateBitmapFromSource( wic_fc, WICBitmapCacheOnDemand, &wic_bitmap ) )");
  {
    WICRect rect = {0, 0, static_cast<INT>(width), static_cast<INT>(height)};
    com_ptr_t<IWICBitmapLock> lock;
    TRACE_AS(SUCCEEDED(wic_bitmap->Lock(&rect, WICBitmapLockRead | WICBitmapLockWrite, lock.put())),
             "SUCCEEDED ( wic_bitmap->Lock( &rect, WICBitmapLockRead|WICBitmapLockWrite, &lock ) )");
    UINT stride = 0, buffer_size = 0;
    BYTE* ptr = nullptr;
    TRACE_AS(SUCCEEDED(lock->GetStride(&stride)), "SUCCEEDED( lock->GetStride( &stride ) )");
    TRACE_AS(SUCCEEDED(lock->GetDataPointer(&buffer_size, &ptr)),
             "SUCCEEDED( lock->GetDataPointer( &buffer_size, (BYTE **)&ptr ) )");
    gray_out_pixels(ptr, static_cast<int>(width), static_cast<int>(height), static_cast<int>(stride));
  }
  TRACE_AS(SUCCEEDED(render_target->CreateBitmapFromWicBitmap(wic_bitmap.get(), grayout)),
           "SUCCEEDED ( render_target->CreateBitmapFromWicBitmap( wic_bitmap, grayout ) )");
  return static_cast<int>(height);
}

}  // namespace g_t
