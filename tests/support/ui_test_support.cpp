// Helpers of the tests of windows. Test thread.
#include "tests/support/ui_test_support.h"

#include <objbase.h>

#include "core/base/handles.h"

namespace g_t::test {

void init_com() {
  static bool done = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  (void)done;
}

void pump_messages(DWORD ms) {
  DWORD start = ::GetTickCount();
  do {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(5);
  } while (::GetTickCount() - start < ms);
}

int capture_t::pixels_apart(const capture_t& other) const {
  if (width != other.width || height != other.height) return -1;
  int n = 0;
  for (size_t i = 0; i < pixels.size(); ++i) n += (pixels[i] & 0xFFFFFF) != (other.pixels[i] & 0xFFFFFF);
  return n;
}

int capture_t::lit_pixels() const {
  int n = 0;
  for (uint32_t c : pixels) n += red(c) >= 8 || green(c) >= 8 || blue(c) >= 8;
  return n;
}

capture_t capture_dc(HDC dc, int width, int height) {
  capture_t c;
  c.width = width;
  c.height = height;
  c.pixels.resize(static_cast<size_t>(width) * height);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HBITMAP bmp = static_cast<HBITMAP>(::GetCurrentObject(dc, OBJ_BITMAP));
  ::GetDIBits(dc, bmp, 0, height, c.pixels.data(), &bi, DIB_RGB_COLORS);
  return c;
}

capture_t capture_window(HWND window) {
  RECT rc;
  ::GetClientRect(window, &rc);
  HDC src = ::GetDC(window);
  HDC mem = ::CreateCompatibleDC(src);
  HBITMAP bmp = ::CreateCompatibleBitmap(src, rc.right, rc.bottom);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::BitBlt(mem, 0, 0, rc.right, rc.bottom, src, 0, 0, SRCCOPY);
  capture_t c = capture_dc(mem, rc.right, rc.bottom);
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::ReleaseDC(window, src);
  return c;
}

capture_t capture_screen(const RECT& area) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::BitBlt(mem, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
  capture_t shot = capture_dc(mem, w, h);
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return shot;
}

bool capture_t::save_bmp(const std::wstring& path) const {
  BITMAPFILEHEADER fh = {};
  BITMAPINFOHEADER ih = {};
  ih.biSize = sizeof(ih);
  ih.biWidth = width;
  ih.biHeight = -height;
  ih.biPlanes = 1;
  ih.biBitCount = 32;
  ih.biCompression = BI_RGB;
  // Opaque: viewers read the fourth byte as alpha, and screen reads leave it 0 (or a layered window's).
  std::vector<uint32_t> opaque(pixels);
  for (uint32_t& p : opaque) p |= 0xFF000000u;
  DWORD bytes = static_cast<DWORD>(opaque.size() * 4);
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof(fh) + sizeof(ih);
  fh.bfSize = fh.bfOffBits + bytes;
  file_handle_t f(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!f) return false;
  DWORD n;
  return ::WriteFile(f.get(), &fh, sizeof(fh), &n, nullptr) && ::WriteFile(f.get(), &ih, sizeof(ih), &n, nullptr) &&
         ::WriteFile(f.get(), opaque.data(), bytes, &n, nullptr);
}

std::wstring missing_glyphs(HFONT font, const std::wstring& text) {
  if (text.empty()) return {};
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(SYSTEM_FONT));
  std::vector<WORD> glyphs(text.size());
  const DWORD n = ::GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                     GGI_MARK_NONEXISTING_GLYPHS);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  if (n == GDI_ERROR) return text;
  std::wstring missing;
  for (size_t i = 0; i < text.size(); ++i) {
    // Tabs, line ends and the menus' ampersands are not drawn as glyphs.
    const wchar_t c = text[i];
    if (glyphs[i] == 0xFFFF && c != L'\t' && c != L'\r' && c != L'\n' && c != L'&') missing += c;
  }
  return missing;
}

std::wstring drawn_face(HFONT font) {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(SYSTEM_FONT));
  wchar_t face[LF_FACESIZE] = {};
  ::GetTextFaceW(dc, LF_FACESIZE, face);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return face;
}

HFONT system_menu_font() {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
  return ::CreateFontIndirectW(&metrics.lfMenuFont);
}

}  // namespace g_t::test
