// The embedded shader bytecode: its container checksum recomputed independently, and the device taking
// both shaders with the quad batch's vertex layout and the image viewer's.
#include <gtest/gtest.h>
#include <windows.h>
#include <d3d11.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "panes/filelist/view/filelist_view.h"
#include "resources/resource_ids.h"
#include "tests/support/shader_container.h"
#include "tests/support/ui_test_support.h"
#include "ui/device/dx11.h"

namespace {

using g_t::com_ptr_t;
using namespace g_t::test;

TEST(shader_blobs, both_shaders_are_containers_with_the_checksum_windows_verifies) {
  struct {
    int id;
    const char* name;
    uint32_t program_type;  // high half of the shader program's version token
  } cases[] = {{IDR_FILELIST_VIEW_VS, "vertex shader", 1}, {IDR_FILELIST_VIEW_PS, "pixel shader", 0}};
  for (auto c : cases) expect_shader_container(shader_resource_bytes(c.id), c.program_type, c.name);
}

TEST(shader_blobs, a_corrupted_byte_changes_the_checksum) {
  // The checksum must notice changes anywhere after the header, also in the last partial block.
  std::vector<uint8_t> blob = shader_resource_bytes(IDR_FILELIST_VIEW_PS);
  ASSERT_GT(blob.size(), 32u);
  uint32_t good[4];
  dxbc_checksum(blob, good);
  for (size_t at : {size_t{20}, blob.size() / 2, blob.size() - 1}) {
    std::vector<uint8_t> bad = blob;
    bad[at] ^= 0x01;
    uint32_t sum[4];
    dxbc_checksum(bad, sum);
    EXPECT_NE(std::memcmp(sum, good, sizeof sum), 0) << "byte " << at;
  }
}

TEST(shader_blobs, the_device_takes_both_shaders_and_both_vertex_layouts) {
  g_t::test::init_com();
  g_t::dx11_t* dx = g_t::dx11_t::inst();
  std::vector<uint8_t> vs = shader_resource_bytes(IDR_FILELIST_VIEW_VS), ps = shader_resource_bytes(IDR_FILELIST_VIEW_PS);
  com_ptr_t<ID3D11VertexShader> vertex_shader;
  EXPECT_TRUE(SUCCEEDED(dx->dev->CreateVertexShader(vs.data(), vs.size(), nullptr, vertex_shader.put())));
  com_ptr_t<ID3D11PixelShader> pixel_shader;
  EXPECT_TRUE(SUCCEEDED(dx->dev->CreatePixelShader(ps.data(), ps.size(), nullptr, pixel_shader.put())));
  // The file list's 24-byte vertices, and the viewer's 20-byte ones whose TEXCOORD has two floats.
  struct {
    const char* name;
    DXGI_FORMAT texcoord;
  } layouts[] = {{"24-byte vertices", DXGI_FORMAT_R32G32B32_FLOAT}, {"20-byte vertices", DXGI_FORMAT_R32G32_FLOAT}};
  for (auto l : layouts) {
    const D3D11_INPUT_ELEMENT_DESC desc[2] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, l.texcoord, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    com_ptr_t<ID3D11InputLayout> layout;
    EXPECT_TRUE(SUCCEEDED(dx->dev->CreateInputLayout(desc, 2, vs.data(), vs.size(), layout.put()))) << l.name;
  }
  // And the shared objects of the views are all built from them.
  const g_t::filelist_view_t::dx11_res_t& res = g_t::filelist_view_t::dx11_res_t::inst();
  EXPECT_TRUE(res.vertex_shader && res.input_layout && res.pixel_shader && res.sampler && res.blend_state &&
              res.vertex_buffer[0]);
  D3D11_BUFFER_DESC buffer = {};
  res.vertex_buffer[0]->GetDesc(&buffer);
  EXPECT_EQ(buffer.ByteWidth, 2304u);
}

}  // namespace
