// Shader bytecode containers in a test program's resources: the container checksum that Windows verifies
// (Wine does not), recomputed independently, and the checks every embedded shader must pass.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace g_t::test {

constexpr int shader_resource_type = 50;

// The bytes of the shader resource `id` of the test program; empty when missing.
std::vector<uint8_t> shader_resource_bytes(int id);

uint32_t rd32(const uint8_t* p);

// The container checksum: MD5's rounds over everything after the 20-byte header, with the bit count at
// the start of the last block and (bits >> 2) | 1 at its end in place of MD5's own length field.
void dxbc_checksum(const std::vector<uint8_t>& blob, uint32_t out[4]);

// A container of the right size and checksum holding a shader model 4.0 program of `program_type`
// (the high half of its version token: 0 pixel, 1 vertex); failures name `name`.
void expect_shader_container(const std::vector<uint8_t>& blob, uint32_t program_type, const char* name);

}  // namespace g_t::test
