// The text renderer: GDI into a scratch DIB under the program-wide lock (any thread), and the sampler and
// blend state of text drawing (made on the UI thread).
#include <cfloat>
#include <climits>
#include <cstring>
#include <vector>

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "panes/filelist/paint/text_texture.h"
#include "ui/device/dx11.h"
#include "ui/device/step.h"

namespace g_t {

text_texture_mgr_t* text_texture_mgr_t::inst() {
  static text_texture_mgr_t mgr;
  return &mgr;
}

text_texture_mgr_t::text_texture_mgr_t() : lock(cs_t::inst()) {
  TRACE_ENTER();
  dc = ::CreateCompatibleDC(nullptr);
  if (dc) first_bitmap_ = ::GetCurrentObject(dc, OBJ_BITMAP);
  make_states();
}

void text_texture_mgr_t::renew_states() {
  if (states_generation != dx11_t::inst()->generation) make_states();
}

void text_texture_mgr_t::make_states() {
  TRACE_ENTER();
  dx11_t* dx = dx11_t::inst();
  states_generation = dx->generation;

  D3D11_SAMPLER_DESC s_desc = {};
  s_desc.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
  s_desc.AddressU = s_desc.AddressV = s_desc.AddressW = D3D11_TEXTURE_ADDRESS_BORDER;
  s_desc.MipLODBias = 0.0f;
  s_desc.MaxAnisotropy = 16;
  s_desc.ComparisonFunc = static_cast<D3D11_COMPARISON_FUNC>(0);
  s_desc.BorderColor[3] = 1.0f;  // opaque black
  s_desc.MinLOD = -FLT_MAX;
  s_desc.MaxLOD = FLT_MAX;
  TRACE_AS(SUCCEEDED(dx->dev->CreateSamplerState(&s_desc, sampler_state.put())),
           "SUCCEEDED ( dx->dev->CreateSamplerState( &s_desc, &sampler_state ) )");

  D3D11_BLEND_DESC b_s_desc = {};
  b_s_desc.AlphaToCoverageEnable = FALSE;
  b_s_desc.IndependentBlendEnable = FALSE;
  for (D3D11_RENDER_TARGET_BLEND_DESC& t : b_s_desc.RenderTarget) {
    t.BlendEnable = TRUE;
    t.SrcBlend = D3D11_BLEND_ONE;
    t.DestBlend = D3D11_BLEND_ONE;
    t.BlendOp = D3D11_BLEND_OP_ADD;
    t.SrcBlendAlpha = D3D11_BLEND_ONE;
    t.DestBlendAlpha = D3D11_BLEND_ZERO;
    t.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    t.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  }
  TRACE_AS(SUCCEEDED(dx->dev->CreateBlendState(&b_s_desc, blend_state.put())),
           "SUCCEEDED ( dx->dev->CreateBlendState( &b_s_desc, &blend_state ) )");
}

text_texture_mgr_t::~text_texture_mgr_t() {
  sampler_state.reset();
  blend_state.reset();
  if (dc) {
    if (first_bitmap_) ::SelectObject(dc, first_bitmap_);
    ::DeleteDC(dc);
  }
  if (scratch_bitmap) ::DeleteObject(scratch_bitmap);
}

bool text_texture_mgr_t::resize_bitmap(int width, int height) {
  if (width <= scratch_width && height <= scratch_height) return scratch_bitmap != nullptr;
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = dc ? ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  // The size changes only with the bitmap: a size larger than the bitmap would let later texts be drawn
  // and read past its end.
  if (!bitmap || !bits) {
    if (bitmap) ::DeleteObject(bitmap);
    return false;
  }
  ::SelectObject(dc, bitmap);
  if (scratch_bitmap) ::DeleteObject(scratch_bitmap);
  scratch_bitmap = bitmap;
  scratch_pixels = static_cast<uint8_t*>(bits);
  scratch_width = width;
  scratch_height = height;
  return true;
}

mmf_resource_t text_texture_mgr_t::create_mmf_resource_t(const wchar_t* text, HFONT font, int width, int height,
                                                         UINT format, bool* changed) {
  lock_t guard(lock);
  mmf_resource_t region;
  if (changed) *changed = false;
  // A region's size is an int of bytes: a box beyond that cannot be held.
  if (width < 1 || height < 1 || static_cast<long long>(width) * height * 4 > INT_MAX) return region;
  if (!resize_bitmap(width, height)) return region;

  RECT box = {0, 0, width, height};
  ::FillRect(dc, &box, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  HGDIOBJ old_font = ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(255, 255, 255));
  // DrawText may write an ellipsis into the buffer: room for it beyond the text.
  size_t length = wcslen(text);
  std::vector<wchar_t> buffer(length + 10, L'\0');
  std::memcpy(buffer.data(), text, length * sizeof(wchar_t));
  ::DrawTextW(dc, buffer.data(), -1, &box, format | DT_MODIFYSTRING);
  ::SelectObject(dc, old_font);
  ::GdiFlush();  // the pixels are read directly below
  if (changed) *changed = wcscmp(buffer.data(), text) != 0;

  const size_t row_bytes = static_cast<size_t>(width) * 4, scratch_row = static_cast<size_t>(scratch_width) * 4;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = scratch_pixels + y * scratch_row;
    for (int x = 0; x < width; ++x) row[x * 4 + 3] = 255;
  }
  region = memory_mapped_file_t::inst().alloc(static_cast<int>(row_bytes * height));
  uint8_t* out = static_cast<uint8_t*>(region.map());
  if (!out) {
    region.release();
    return region;
  }
  for (int y = 0; y < height; ++y) std::memcpy(out + y * row_bytes, scratch_pixels + y * scratch_row, row_bytes);
  region.unmap();
  return region;
}

}  // namespace g_t
