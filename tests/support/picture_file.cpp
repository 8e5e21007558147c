// Labelled PNG and JPEG pictures drawn with GDI into a top-down DIB and encoded with WIC.
#include "tests/support/picture_file.h"

#include <wincodec.h>

#include <vector>

#include "core/base/com_ptr.h"

namespace g_t::test {

namespace {

// The picture's rows, top row first, BGRA with full alpha.
std::vector<uint8_t> draw(int width, int height, uint32_t rgb, const std::wstring& label) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<uint8_t> rows;
  if (dc && bitmap && bits) {
    HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap);
    HBRUSH fill = ::CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    RECT all = {0, 0, width, height};
    ::FillRect(dc, &all, fill);
    ::DeleteObject(fill);
    HFONT font = ::CreateFontW(-height / 3, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, L"Arial");
    HGDIOBJ old_font = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::DrawTextW(dc, label.c_str(), -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::GdiFlush();
    ::SelectObject(dc, old_font);
    ::DeleteObject(font);
    ::SelectObject(dc, old_bitmap);
    const auto* p = static_cast<const uint8_t*>(bits);
    rows.assign(p, p + static_cast<size_t>(width) * height * 4);
    for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 0xFF;  // GDI leaves alpha at 0
  }
  if (bitmap) ::DeleteObject(bitmap);
  if (dc) ::DeleteDC(dc);
  return rows;
}

// Encodes the top-down BGRA rows with the WIC encoder of `container`: 32-bit BGRA, or 24-bit BGR for
// containers without alpha.
bool encode(const std::wstring& path, const GUID& container, bool alpha, int width, int height,
            std::vector<uint8_t> rows) {
  if (rows.empty()) return false;
  if (!alpha) {
    size_t out = 0;
    for (size_t in = 0; in < rows.size(); in += 4)
      for (size_t k = 0; k < 3; ++k) rows[out++] = rows[in + k];
    rows.resize(out);
  }
  const WICPixelFormatGUID wanted = alpha ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
  WICPixelFormatGUID format = wanted;
  const UINT stride = static_cast<UINT>(width) * (alpha ? 4 : 3);
  com_ptr_t<IWICImagingFactory> wic;
  com_ptr_t<IWICStream> stream;
  com_ptr_t<IWICBitmapEncoder> encoder;
  com_ptr_t<IWICBitmapFrameEncode> frame;
  return SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(wic.put()))) &&
         SUCCEEDED(wic->CreateStream(stream.put())) &&
         SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
         SUCCEEDED(wic->CreateEncoder(container, nullptr, encoder.put())) &&
         SUCCEEDED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) &&
         SUCCEEDED(encoder->CreateNewFrame(frame.put(), nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
         SUCCEEDED(frame->SetSize(width, height)) && SUCCEEDED(frame->SetPixelFormat(&format)) && format == wanted &&
         SUCCEEDED(frame->WritePixels(height, stride, static_cast<UINT>(rows.size()), rows.data())) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

}  // namespace

bool write_label_png(const std::wstring& path, int width, int height, uint32_t rgb, const std::wstring& label) {
  return encode(path, GUID_ContainerFormatPng, true, width, height, draw(width, height, rgb, label));
}

bool write_label_jpeg(const std::wstring& path, int width, int height, uint32_t rgb, const std::wstring& label) {
  return encode(path, GUID_ContainerFormatJpeg, false, width, height, draw(width, height, rgb, label));
}

}  // namespace g_t::test
