// The Direct3D objects shared by every file-list view of the process. UI thread.
#include <cfloat>

#include "core/base/trace.h"
#include "panes/filelist/view/filelist_view.h"
#include "resources/resource_ids.h"
#include "ui/device/dx11.h"
#include "ui/device/step.h"

namespace g_t {

// The caller gets the same object for the life of the process, but its members are replaced when
// the device generation changes. Call this for each use instead of keeping an interface pointer
// taken from it. The replacement is built completely before it is assigned over the old set.
const filelist_view_t::dx11_res_t& filelist_view_t::dx11_res_t::inst() {
  // The generation is read before the build, so that objects built across a remake are built again.
  static uint32_t built_for = dx11_t::inst()->generation;
  static dx11_res_t res;
  if (built_for != dx11_t::inst()->generation) {
    built_for = dx11_t::inst()->generation;
    res = dx11_res_t();
  }
  return res;
}

// Every step is a fatal check, listed on the splash while it runs.
filelist_view_t::dx11_res_t::dx11_res_t() {
  // Creates the objects in dependency order and binds none of them to a context. The vertex
  // shader's bytecode serves two creation calls, so its resource is let go only after both.
  TRACE_ENTER();
  dx11_t* dx = dx11_t::inst();
  HRSRC vs_rsrc = nullptr;
  PROG_AS("TRACE ( vs_rsrc = ::FindResource( ::GetModuleHandle( NULL ), MAKEINTRESOURCE( IDR_FILELIST_VIEW_VS ), "
          "MAKEINTRESOURCE( UNKNOWN_TYPE ) ) )",
          TRACE_AS(vs_rsrc = ::FindResourceW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_FILELIST_VIEW_VS),
                                             MAKEINTRESOURCEW(UNKNOWN_TYPE)),
                   "vs_rsrc = ::FindResource( ::GetModuleHandle( NULL ), MAKEINTRESOURCE( IDR_FILELIST_VIEW_VS ), "
                   "MAKEINTRESOURCE( UNKNOWN_TYPE ) )"));
  // A blob that cannot be loaded fails the shader creation that follows, which reports it.
  HGLOBAL vs_resource = ::LoadResource(nullptr, vs_rsrc);
  // Locking yields a pointer into the module's own image, not a copy to be freed. The null module
  // here means the executable, the same one that the search above names explicitly.
  const void* vs_blob = vs_resource ? ::LockResource(vs_resource) : nullptr;
  SIZE_T vs_blob_size = ::SizeofResource(nullptr, vs_rsrc);
  PROG_AS("TRACE( SUCCEEDED ( dx->dev->CreateVertexShader( vs_blob, vs_blob_size, NULL, &vertex_shader ) ))",
          TRACE_AS(SUCCEEDED(dx->dev->CreateVertexShader(vs_blob, vs_blob_size, nullptr, vertex_shader.put())),
                   "SUCCEEDED ( dx->dev->CreateVertexShader( vs_blob, vs_blob_size, NULL, &vertex_shader ) )"));
  // Each vertex is two groups of three floats, position at byte 0 and texture coordinate at byte
  // 12, 24 bytes in all. The semantic names and formats have to agree with the vertex shader's
  // inputs, and whatever fills the buffers has to write this layout.
  const D3D11_INPUT_ELEMENT_DESC i_e_desc[2] = {
      {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXCOORD", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
  };
  // Direct3D checks the elements against the input signature stored in the shader's bytecode,
  // which is why the blob is passed a second time.
  PROG_AS("TRACE( SUCCEEDED ( dx->dev->CreateInputLayout( i_e_desc, 2, vs_blob, vs_blob_size, &input_layout ) ))",
          TRACE_AS(SUCCEEDED(dx->dev->CreateInputLayout(i_e_desc, 2, vs_blob, vs_blob_size, input_layout.put())),
                   "SUCCEEDED ( dx->dev->CreateInputLayout( i_e_desc, 2, vs_blob, vs_blob_size, &input_layout ) )"));
  PROG_AS("UnlockResource( vs_resource );", UnlockResource(vs_resource));
  PROG_AS("::FreeResource( vs_resource );", ::FreeResource(vs_resource));

  // The initial contents of every vertex buffer. Buffer creation reads ByteWidth bytes from here,
  // so the array must be at least that large: six floats cover 24 bytes a vertex, and a larger
  // vertex_bytes needs more floats. Being static, it takes no stack.
  static const float zeros[quads_per_batch * vertices_per_quad * 6] = {};
  D3D11_BUFFER_DESC v_desc = {};
  v_desc.ByteWidth = quads_per_batch * vertices_per_quad * vertex_bytes;
  // Default usage without CPU access means these buffers cannot be mapped; new vertices have to
  // arrive through a context update or copy.
  v_desc.Usage = D3D11_USAGE_DEFAULT;
  v_desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
  v_desc.CPUAccessFlags = 0;
  // The two pitches are zero because they have no meaning for buffers.
  D3D11_SUBRESOURCE_DATA v_sr_data = {zeros, 0, 0};
  // The loop is a step of its own and each buffer is another step within it, so a failure is
  // reported at the single creation.
  PROG_AS("for( auto &vb: vertex_buffer ) { PROG( TRACE( SUCCEEDED ( dx->dev->CreateBuffer( &v_desc, &v_sr_data, "
          "&vb ) ))) }",
          for (auto& vb : vertex_buffer) {
            PROG_AS("TRACE( SUCCEEDED ( dx->dev->CreateBuffer( &v_desc, &v_sr_data, &vb ) ))",
                    TRACE_AS(SUCCEEDED(dx->dev->CreateBuffer(&v_desc, &v_sr_data, vb.put())),
                             "SUCCEEDED ( dx->dev->CreateBuffer( &v_desc, &v_sr_data, &vb ) )"));
          });

  // The same path as for the vertex shader, except that no input layout depends on this bytecode,
  // so one creation call is its only use.
  HRSRC ps_rsrc = nullptr;
  PROG_AS("TRACE ( ps_rsrc = ::FindResource( ::GetModuleHandle( nullptr ), MAKEINTRESOURCE( IDR_FILELIST_VIEW_PS ), "
          "MAKEINTRESOURCE( UNKNOWN_TYPE ) ) )",
          TRACE_AS(ps_rsrc = ::FindResourceW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_FILELIST_VIEW_PS),
                                             MAKEINTRESOURCEW(UNKNOWN_TYPE)),
                   "ps_rsrc = ::FindResource( ::GetModuleHandle( nullptr ), MAKEINTRESOURCE( IDR_FILELIST_VIEW_PS ), "
                   "MAKEINTRESOURCE( UNKNOWN_TYPE ) )"));
  HGLOBAL ps_resource = ::LoadResource(nullptr, ps_rsrc);
  const void* ps_blob = ps_resource ? ::LockResource(ps_resource) : nullptr;
  SIZE_T ps_blob_size = ::SizeofResource(nullptr, ps_rsrc);
  PROG_AS("TRACE( SUCCEEDED ( dx->dev->CreatePixelShader( ps_blob, ps_blob_size, NULL, &pixel_shader ) ))",
          TRACE_AS(SUCCEEDED(dx->dev->CreatePixelShader(ps_blob, ps_blob_size, nullptr, pixel_shader.put())),
                   "SUCCEEDED ( dx->dev->CreatePixelShader( ps_blob, ps_blob_size, NULL, &pixel_shader ) )"));
  PROG_AS("UnlockResource( ps_resource );", UnlockResource(ps_resource));
  PROG_AS("::FreeResource( ps_resource );", ::FreeResource(ps_resource));

  D3D11_SAMPLER_DESC s_desc = {};
  s_desc.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
  // Clamping repeats the edge texels. With wrapping, linear filtering at a quad's border would mix
  // in texels from the opposite side.
  s_desc.AddressU = s_desc.AddressV = s_desc.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
  s_desc.MipLODBias = 0.0f;
  // Without effect under the linear filter chosen above; it would count only with an anisotropic
  // one.
  s_desc.MaxAnisotropy = 16;
  s_desc.ComparisonFunc = static_cast<D3D11_COMPARISON_FUNC>(0);
  // The widest possible range, so the sampler itself keeps no mip level of a texture from being
  // used.
  s_desc.MinLOD = -FLT_MAX;
  s_desc.MaxLOD = FLT_MAX;
  PROG_AS("TRACE( SUCCEEDED ( dx->dev->CreateSamplerState( &s_desc, &sampler ) ))",
          TRACE_AS(SUCCEEDED(dx->dev->CreateSamplerState(&s_desc, sampler.put())),
                   "SUCCEEDED ( dx->dev->CreateSamplerState( &s_desc, &sampler ) )"));

  D3D11_BLEND_DESC b_s_desc = {};
  b_s_desc.AlphaToCoverageEnable = FALSE;
  // With independent blending off, Direct3D applies the first entry to all targets; the loop fills
  // the others alike.
  b_s_desc.IndependentBlendEnable = FALSE;
  for (D3D11_RENDER_TARGET_BLEND_DESC& t : b_s_desc.RenderTarget) {
    t.BlendEnable = TRUE;
    // Blending for colours not already multiplied by their alpha: white at alpha 0.25 over black
    // gives 0.25. Premultiplied input would be darkened twice.
    t.SrcBlend = D3D11_BLEND_SRC_ALPHA;
    t.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    t.BlendOp = D3D11_BLEND_OP_ADD;
    // The target's alpha is replaced, not accumulated: drawing at alpha 0.25 over an opaque pixel
    // leaves 0.25 in the alpha channel.
    t.SrcBlendAlpha = D3D11_BLEND_ONE;
    t.DestBlendAlpha = D3D11_BLEND_ZERO;
    t.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    t.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  }
  PROG_AS("TRACE( SUCCEEDED ( dx->dev->CreateBlendState( &b_s_desc, &blend_state ) ))",
          TRACE_AS(SUCCEEDED(dx->dev->CreateBlendState(&b_s_desc, blend_state.put())),
                   "SUCCEEDED ( dx->dev->CreateBlendState( &b_s_desc, &blend_state ) )"));
}

}  // namespace g_t
