// The image viewer's shared Direct3D objects, built once from the program's shader resources. UI thread.
#include "viewer/render/viewer_dx11_res.h"

#include <cfloat>

#include "core/base/trace.h"
#include "resources/resource_ids.h"
#include "ui/device/dx11.h"

namespace g_t {

namespace {

// A shader's bytecode in the program's own module; the resource stays mapped for the process's life.
struct blob_t {
  const void* data = nullptr;
  SIZE_T size = 0;
};

// The data pointer leads straight into the loaded module, so a blob owns nothing and is not freed.
// The size comes from the resource's handle, as the locked pointer does not carry it.
blob_t load_blob(int id) {
  TRACE_ENTER();
  HRSRC rsrc = nullptr;
  TRACE( rsrc = ::FindResourceW( ::GetModuleHandleW( nullptr ), MAKEINTRESOURCEW( id ), MAKEINTRESOURCEW( UNKNOWN_TYPE ) ) );
  HGLOBAL resource = nullptr;
  TRACE( resource = ::LoadResource( ::GetModuleHandleW( nullptr ), rsrc ) );
  blob_t blob;
  TRACE( blob.data = ::LockResource( resource ) );
  blob.size = ::SizeofResource(::GetModuleHandleW(nullptr), rsrc);
  return blob;
}

// Equal min_lod and max_lod hold sampling to that one mip level, whatever level the shader's
// derivatives would pick.
void make_sampler(ID3D11Device* dev, D3D11_FILTER filter, float min_lod, float max_lod,
                  com_ptr_t<ID3D11SamplerState>& out) {
  TRACE_ENTER();
  D3D11_SAMPLER_DESC desc = {};
  desc.Filter = filter;
  desc.AddressU = desc.AddressV = desc.AddressW = D3D11_TEXTURE_ADDRESS_BORDER;
  desc.MipLODBias = 0.0f;
  desc.MaxAnisotropy = 16;
  desc.ComparisonFunc = static_cast<D3D11_COMPARISON_FUNC>(0);
  desc.MinLOD = min_lod;
  desc.MaxLOD = max_lod;  // border colour (0, 0, 0, 0) from the zeroed description
  TRACE( SUCCEEDED( dev->CreateSamplerState( &desc, out.put() ) ) );
}

}  // namespace

const viewer_view_t::dx11_res_t& viewer_view_t::dx11_res_t::inst() {
  // Built again at the first use after the device was; the generation is read before the build.
  static uint32_t built_for = dx11_t::inst()->generation;
  // On the very first call built_for already equals the current generation, so the test below is
  // false and the set is not built twice.
  static dx11_res_t res;
  if (built_for != dx11_t::inst()->generation) {
    built_for = dx11_t::inst()->generation;
    // The same object is assigned to, so references returned earlier stay valid, but the pointers
    // inside change. A view that copied them must copy them again, as take_shared_objects does.
    res = dx11_res_t();
  }
  return res;
}

void viewer_view_t::dx11_res_t::fill_quad(float out[vertex_count * 5], float u0, float u1, float v_top,
                                          float v_bottom) {
  // The corners of clip space, with y upwards: the quad covers whatever viewport is set.
  fill_quad_at(out, -1, 1, 1, -1, 0, u0, u1, v_top, v_bottom);
}

void viewer_view_t::dx11_res_t::fill_quad_at(float out[vertex_count * 5], float x_left, float y_top, float x_right,
                                             float y_bottom, float z, float u0, float u1, float v_top,
                                             float v_bottom) {
  // Each vertex is x, y, z, u, v. The order makes the strip's two triangles share the diagonal
  // from top right to bottom left.
  const float quad[vertex_count * 5] = {x_left, y_top,    z, u0, v_top,    x_right, y_top,    z, u1, v_top,
                                        x_left, y_bottom, z, u0, v_bottom, x_right, y_bottom, z, u1, v_bottom};
  for (int i = 0; i < vertex_count * 5; ++i) out[i] = quad[i];
}

viewer_view_t::dx11_res_t::dx11_res_t() {
  TRACE_ENTER();
  ID3D11Device* dev = dx11_t::inst()->dev.get();

  blob_t vs = load_blob(IDR_FILELIST_VIEW_VS);
  TRACE( SUCCEEDED( dev->CreateVertexShader( vs.data, vs.size, nullptr, vertex_shader.put() ) ) );
  // Must match the vertex order of fill_quad_at: the texture coordinates start at byte 12, after
  // three position floats.
  const D3D11_INPUT_ELEMENT_DESC layout[2] = {
      {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
  };
  // The layout is checked against the input signature in the vertex shader's bytecode, which is
  // why the blob is needed here again.
  TRACE( SUCCEEDED( dev->CreateInputLayout( layout, 2, vs.data, vs.size, input_layout.put() ) ) );

  // The top of the quad samples v = 1: picture rows are stored bottom row first.
  float quad[vertex_count * 5];
  // Only the starting content: draw_quad writes the whole buffer again before it draws.
  fill_quad(quad, 0, 1, 1, 0);
  D3D11_BUFFER_DESC v_desc = {};
  v_desc.ByteWidth = vertex_count * vertex_bytes;
  // Default usage, because draw_quad fills the buffer with UpdateSubresource, which cannot write
  // to a dynamic or immutable one.
  v_desc.Usage = D3D11_USAGE_DEFAULT;
  v_desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
  D3D11_SUBRESOURCE_DATA v_data = {quad, 0, 0};
  TRACE( SUCCEEDED( dev->CreateBuffer( &v_desc, &v_data, vertex_buffer.put() ) ) );

  struct {
    int id;
    com_ptr_t<ID3D11PixelShader>* shader;
  } shaders[] = {{IDR_VIEWER_PS, &pixel_shader}, {IDR_VIEWER_LANCZOS, &lanczos_ps}, {IDR_VIEWER_MIN_PS, &min_ps},
                 {IDR_VIEWER_MAG_PS, &mag_ps}, {IDR_VIEWER_NOR_PS, &nor_ps}};
  for (auto& s : shaders) {
    blob_t ps = load_blob(s.id);
    TRACE( SUCCEEDED( dev->CreatePixelShader( ps.data, ps.size, nullptr, s.shader->put() ) ) );
  }

  make_sampler(dev, D3D11_FILTER_MIN_MAG_MIP_LINEAR, -FLT_MAX, FLT_MAX, sampler);
  // The number in a sampler's name is the mip level it reads; update_resize_srv picks among these
  // four by the plan's level.
  make_sampler(dev, D3D11_FILTER_MIN_MAG_MIP_POINT, 0, 0, sampler0);
  make_sampler(dev, D3D11_FILTER_MIN_MAG_MIP_POINT, 1, 1, sampler1);
  make_sampler(dev, D3D11_FILTER_MIN_MAG_MIP_POINT, 2, 2, sampler2);
  make_sampler(dev, D3D11_FILTER_MIN_MAG_MIP_POINT, 3, 3, sampler3);

  D3D11_BUFFER_DESC c_desc = {};
  // Exactly the four floats draw_quad uploads; Direct3D wants constant buffer sizes in multiples
  // of 16 bytes.
  c_desc.ByteWidth = 16;
  c_desc.Usage = D3D11_USAGE_DEFAULT;
  c_desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
  TRACE( SUCCEEDED( dev->CreateBuffer( &c_desc, nullptr, const_buffer.put() ) ) );

  D3D11_BLEND_DESC b_desc = {};
  b_desc.AlphaToCoverageEnable = FALSE;
  b_desc.IndependentBlendEnable = FALSE;
  // With independent blending off only the first entry counts; the others are filled alike.
  for (D3D11_RENDER_TARGET_BLEND_DESC& rt : b_desc.RenderTarget) {
    rt.BlendEnable = TRUE;
    rt.SrcBlend = D3D11_BLEND_SRC_ALPHA;
    rt.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    rt.BlendOp = D3D11_BLEND_OP_ADD;
    // Colour is mixed by the source's alpha, but the alpha stored is the source's own. A source
    // alpha of 0.25 gives a quarter of its colour plus three quarters of the target's, and leaves
    // 0.25 as the target's alpha.
    rt.SrcBlendAlpha = D3D11_BLEND_ONE;
    rt.DestBlendAlpha = D3D11_BLEND_ZERO;
    rt.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    rt.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  }
  TRACE( SUCCEEDED( dev->CreateBlendState( &b_desc, blend_state.put() ) ) );
}

}  // namespace g_t
