// The pieces the file-list painters share: brushes, pipeline states, textures from loader bitmaps and the
// GDI pass's device context. UI thread.
#include "panes/filelist/paint/filelist_paint.h"

#include <algorithm>
#include <cstring>

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "panes/filelist/paint/quad_batch.h"
#include "panes/filelist/paint/text_texture.h"
#include "ui/device/draw.h"
#include "ui/device/dx11.h"
#include "ui/device/item_icon.h"
#include "ui/device/step.h"

namespace g_t {

// Direct2D brushes belong to the render target that made them, so a new target needs a new
// paint_brushes_t.
paint_brushes_t::paint_brushes_t(ID2D1RenderTarget* rt)
    : current(create_linear_brush(rt, true, color_t::face)),
      hover_current(create_linear_brush(rt, true, color_t::hover)),
      hover(create_linear_brush(rt, false, color_t::hover)),
      drop(create_linear_brush(rt, false, color_t::special)) {}

// The fills stack in a fixed order, each over the last. Focus also swaps the brush for hover and
// selection, and an item that is both hovered and selected gets that same brush twice.
void paint_brushes_t::fill_states(ID2D1RenderTarget* rt, const RECT& r, bool focus, bool hovered, bool selected,
                                  bool dropping) const {
  ID2D1LinearGradientBrush* lit = focus ? hover_current.get() : hover.get();
  if (focus) fill_rect(rt, &r, current.get());
  if (hovered) fill_rect(rt, &r, lit);
  if (selected) fill_rect(rt, &r, lit);
  if (dropping) fill_rect(rt, &r, drop.get());
}

// Leaves the target inside BeginDraw: the caller draws its highlights over the black and must
// close the pass with EndDraw.
void begin_highlight_pass(ID2D1RenderTarget* rt, const RECT& r) {
  rt->BeginDraw();
  rt->SetTransform(D2D1::Matrix3x2F::Identity());
  fill_rect(rt, &r, false, color_t::black);
}

// Sets the whole state a quad draw depends on, since the device context keeps whatever its last
// user bound. Picture and text quads differ only in sampler and blend state.
void bind_quad_pipeline(filelist_view_t* view, bool text) {
  ID3D11DeviceContext* dc = dx11_t::inst()->dc.get();
  const filelist_view_t::dx11_res_t& res = view->dx11_res;
  const float blend_factor[4] = {0, 0, 0, 0};
  ID3D11SamplerState* sampler = res.sampler.get();
  ID3D11BlendState* blend = res.blend_state.get();
  if (text) {
    text_texture_mgr_t* texts = text_texture_mgr_t::inst();
    // Must come before the two pointers are read, so that they are the renewed states.
    texts->renew_states();
    sampler = texts->sampler_state.get();
    blend = texts->blend_state.get();
  }
  dc->IASetInputLayout(res.input_layout.get());
  dc->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  dc->VSSetShader(res.vertex_shader.get(), nullptr, 0);
  // A hull, domain or geometry shader left bound by another user would otherwise take part in
  // these draws.
  dc->HSSetShader(nullptr, nullptr, 0);
  dc->DSSetShader(nullptr, nullptr, 0);
  dc->GSSetShader(nullptr, nullptr, 0);
  dc->CSSetShader(nullptr, nullptr, 0);
  dc->PSSetShader(res.pixel_shader.get(), nullptr, 0);
  dc->PSSetSamplers(0, 1, &sampler);
  dc->OMSetBlendState(blend, blend_factor, 0xFFFFFFFF);
  ID3D11RenderTargetView* target = view->rtv.get();
  // With no depth buffer, quads cover or blend with each other purely in drawing order.
  dc->OMSetRenderTargets(1, &target, nullptr);
  // The same width and height go to make_quad, which places quads by them; change both together or
  // the quads shift and scale.
  const D3D11_VIEWPORT viewport = {0, 0, float(view->list_item_width), float(view->client_height), 0, 1};
  dc->RSSetViewports(1, &viewport);
}

namespace {

constexpr int max_mip_size = 256;  // thumbnails up to this size share one mip-mapped texture

// Expects at least w * h * 4 readable bytes, rows packed without padding: 256 pixels make a pitch
// of 1024. The pixels are copied, so the caller may unmap them afterwards.
com_ptr_t<ID3D11ShaderResourceView> make_picture_srv(const uint8_t* pixels, int w, int h, bool mipmapped) {
  TRACE_ENTER();
  dx11_t* dx = dx11_t::inst();
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = static_cast<UINT>(w);
  desc.Height = static_cast<UINT>(h);
  // Four levels take a 256-pixel edge down through 128 and 64 to 32.
  desc.MipLevels = mipmapped ? 4 : 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc = {1, 0};
  desc.Usage = mipmapped ? D3D11_USAGE_DEFAULT : D3D11_USAGE_IMMUTABLE;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | (mipmapped ? D3D11_BIND_RENDER_TARGET : 0);
  desc.MiscFlags = mipmapped ? D3D11_RESOURCE_MISC_GENERATE_MIPS : 0;
  const D3D11_SUBRESOURCE_DATA sd = {pixels, static_cast<UINT>(w) * 4, 0};
  com_ptr_t<ID3D11Texture2D> texture;
  com_ptr_t<ID3D11ShaderResourceView> srv;
  // Initial data would have to cover all four levels, and only the top one exists. The mipmapped
  // texture therefore starts empty and is filled below, while an immutable one must get its pixels
  // here.
  TRACE_AS(SUCCEEDED(dx->dev->CreateTexture2D(&desc, mipmapped ? nullptr : &sd, texture.put())),
           "SUCCEEDED ( dx->dev->CreateTexture2D( &desc, sd, &texture ) )");
  TRACE_AS(SUCCEEDED(dx->dev->CreateShaderResourceView(texture.get(), nullptr, srv.put())),
           "SUCCEEDED ( dx->dev->CreateShaderResourceView( texture, nullptr, &srv ) )");
  if (mipmapped) {
    dx->dc->UpdateSubresource(texture.get(), 0, nullptr, pixels, static_cast<UINT>(w) * 4, 0);
    dx->dc->GenerateMips(srv.get());
  }
  return srv;
}

}  // namespace

// The loader threads swap `thumb` and its size under this same lock. While the stored picture is
// of another size than `wanted`, the existing texture stays in place.
void update_thumb_srv(filelist_view_t* view, filelist_view_t::item_t* item, int wanted) {
  lock_t hold(view->lock);
  if (!item->thumb.entry || item->thumb_srv_size == wanted || item->thumb_loaded_size != wanted) return;
  mmf_resource_t::mapper_t mapper(&item->thumb);
  if (!mapper.view || item->thumb.size < static_cast<int>(sizeof(BITMAPINFOHEADER))) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(mapper.view);
  int32_t w = 0, h = 0;
  // Offsets 4 and 8 are the header's width and height. The check below divides rather than
  // multiplies, so huge values can't overflow: 40040 bytes at width 100 hold 100 rows, and a
  // height of 101 is refused. Negative heights are refused too.
  std::memcpy(&w, bytes + 4, 4);
  std::memcpy(&h, bytes + 8, 4);
  // A header that promises more rows than the region holds is not drawn.
  if (w < 1 || h < 1 || (item->thumb.size - 40) / 4 / w < h) return;
  item->thumb_srv.reset();
  // Pixels follow the 40-byte header. Only a request of exactly 256 gets mip levels.
  item->thumb_srv = make_picture_srv(bytes + 40, w, h, wanted == max_mip_size);
  item->thumb_srv_size = wanted;
  item->thumb_srv_w = w;
  item->thumb_srv_h = h;
}

// Creates the texture on first use. The returned pointer carries no reference of its own: the icon
// keeps the texture alive.
ID3D11ShaderResourceView* icon_srv_of(filelist_view_t* view, filelist_view_t::item_t* item) {
  lock_t hold(view->lock);
  icon_t* icon = item->icon.get();
  if (!icon) return nullptr;
  if (!icon->srv && icon->pixels) icon->create_srv();
  return icon->srv.get();
}

// Unlike a thumbnail, a text region has no header, so w and h must be the size it was rendered at.
com_ptr_t<ID3D11ShaderResourceView> make_text_srv(mmf_resource_t* region, int w, int h) {
  com_ptr_t<ID3D11ShaderResourceView> srv;
  if (!region->entry || w < 1 || h < 1) return srv;
  mmf_resource_t::mapper_t mapper(region);
  if (!mapper.view) return srv;
  return make_picture_srv(static_cast<const uint8_t*>(mapper.view), w, h, false);
}

// The name is rendered once at full width and cached as region and texture; a narrower room only
// shortens the quad, with no new rendering.
void add_single_line_name(filelist_view_t* view, filelist_view_t::quad_batch_t& batch, filelist_view_t::item_t* it,
                          int x, int top, int room, int ellipsis) {
  const int L = view->line_height;
  if (!it->name_tex.entry) {
    // A width below 1 means not yet measured, so even an empty name is stored as 1.
    if (it->name_width < 1) it->name_width = std::max(1, view->calc_text_width(it->path.disp_name.c_str()));
    bool cut = false;
    it->name_tex = text_texture_mgr_t::inst()->create_mmf_resource_t(
        it->path.disp_name.c_str(), view->font.get(), it->name_width, L, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER,
        &cut);
    it->name_cut = cut;
    it->name_tex_w = it->name_width;
    it->name_tex_h = L;
    // The old texture shows the former region; dropping it makes the next step build a new one.
    it->name_srv.reset();
  }
  if (!it->name_srv) it->name_srv = make_text_srv(&it->name_tex, it->name_tex_w, it->name_tex_h);
  // A name 300 wide in a room of 200 with a 12-pixel ellipsis keeps 188 pixels, and the flag
  // records the cut.
  if (it->name_width > room) {
    room -= ellipsis;
    it->name_clipped = 1;
  } else {
    it->name_clipped = 0;
  }
  if (!it->name_srv || room < 1 || it->name_tex_w < 1) return;
  float quad[filelist_view_t::quad_batch_t::floats_per_quad];
  batch.make_quad(quad, {x, top, x + room, top + L}, view->list_item_width, view->client_height, true);
  // u runs over `room` pixels of the texture; beyond its width the sampler's black border shows, which
  // the additive text blending leaves invisible.
  const float u_right = static_cast<float>(room) / it->name_tex_w;
  // Six vertices of six floats, u at offset 3. For 188 of 300 pixels the right edge becomes about
  // 0.63; a room of 200 for a 100-pixel name gives 2.
  for (int v = 0; v < 6; ++v) quad[v * 6 + 3] *= u_right;
  batch.add(quad, it->name_srv.get());
}

// Direct3D must not draw to the surface until the destructor has given the device context back. If
// GetDC fails, `dc` is null and there is nothing to restore or release.
gdi_pass_t::gdi_pass_t(filelist_view_t* view) {
  if (FAILED(view->swap_chain->GetBuffer(0, __uuidof(IDXGISurface1), surface_.put_void()))) return;
  // Keep what the Direct3D passes drew.
  if (FAILED(surface_->GetDC(FALSE, &dc))) {
    dc = nullptr;
    return;
  }
  old_stretch_ = ::SetStretchBltMode(dc, HALFTONE);
  old_font_ = ::SelectObject(dc, view->font.get());
  old_color_ = ::SetTextColor(dc, RGB(255, 255, 255));
  old_mode_ = ::SetBkMode(dc, TRANSPARENT);
}

gdi_pass_t::~gdi_pass_t() {
  if (!dc) return;
  ::SelectObject(dc, old_font_);
  ::SetTextColor(dc, old_color_);
  ::SetBkMode(dc, old_mode_);
  ::SetStretchBltMode(dc, old_stretch_);
  surface_->ReleaseDC(nullptr);
}

void gdi_pass_t::draw_image(IImageList* list, int index, int x, int y, int edge) const {
  draw_list_image(dc, list, index, x, y, edge);
}

// An overlay takes precedence: a link that has one gets no arrow, even when the overlay image
// can't be found.
void gdi_pass_t::draw_marks(IImageList* list, filelist_view_t::item_t* item, int x, int overlay_y, int link_y,
                            int edge) const {
  if (item->overlay > 0) {
    int index = -1;
    if (list && SUCCEEDED(list->GetOverlayImage(item->overlay, &index))) draw_image(list, index, x, overlay_y, edge);
  } else if (item->path.attributes & SFGAO_LINK) {
    if (HICON arrow = filesys_t::inst()->link_icon)
      ::DrawIconEx(dc, x, link_y, arrow, edge, edge, 0, nullptr, DI_NORMAL);
  }
}

// The band runs to the cursor's position at paint time. Rectangle takes its corners in either
// order, so dragging up or left works as well.
void gdi_pass_t::draw_band(filelist_view_t* view) const {
  if (!view->selecting) return;
  POINT now = {};
  ::GetCursorPos(&now);
  ::ScreenToClient(view->hwnd(), &now);
  LOGBRUSH lb = {BS_SOLID, RGB(255, 255, 255), 0};
  // PS_ALTERNATE sets every other pixel and exists only for cosmetic pens, whose width must be 1.
  HPEN pen = ::ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
  HGDIOBJ old_pen = ::SelectObject(dc, pen);
  // The null brush leaves the items inside the band visible.
  HGDIOBJ old_brush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(dc, view->band_start.x, view->band_start.y, now.x, now.y);
  ::SelectObject(dc, old_brush);
  ::SelectObject(dc, old_pen);
  ::DeleteObject(pen);
}

void gdi_pass_t::draw_ellipsis(const RECT& r) const {
  RECT box = r;
  ::DrawTextW(dc, L"...", 3, &box, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
}

// Measures with the font and format flags draw_ellipsis uses, so the reserved room matches the
// drawn dots. DT_CALCRECT draws nothing and only sizes the box; as its left is 0, `right` is the
// width.
int ellipsis_width(filelist_view_t* view) {
  HDC dc = ::GetDC(view->hwnd());
  HGDIOBJ old = ::SelectObject(dc, view->font.get());
  RECT box = {0, 0, 0, view->line_height};
  ::DrawTextW(dc, L"...", 3, &box, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
  ::SelectObject(dc, old);
  ::ReleaseDC(view->hwnd(), dc);
  return box.right;
}

}  // namespace g_t
