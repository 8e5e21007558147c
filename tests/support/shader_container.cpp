// Shader bytecode containers in a test program's resources: the container checksum recomputed
// independently of any compiler, and the checks every embedded shader must pass. Test threads.
#include "tests/support/shader_container.h"

#include <gtest/gtest.h>

#include <cstring>

namespace g_t::test {
namespace {

// One MD5 block (RFC 1321).
void md5_block(uint32_t st[4], const uint8_t block[64]) {
  static const uint32_t k[64] = {
      0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
      0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
      0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
      0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
      0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
      0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
      0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
      0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
  static const int s[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,
                            14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
  uint32_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = rd32(block + 4 * i);
  uint32_t a = st[0], b = st[1], c = st[2], d = st[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) f = (b & c) | (~b & d), g = i;
    else if (i < 32) f = (d & b) | (~d & c), g = (5 * i + 1) % 16;
    else if (i < 48) f = b ^ c ^ d, g = (3 * i + 5) % 16;
    else f = c ^ (b | ~d), g = (7 * i) % 16;
    f += a + k[i] + m[g];
    a = d;
    d = c;
    c = b;
    b += (f << s[i]) | (f >> (32 - s[i]));
  }
  st[0] += a, st[1] += b, st[2] += c, st[3] += d;
}

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> shader_resource_bytes(int id) {
  HRSRC r = ::FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(shader_resource_type));
  if (!r) return {};
  const uint8_t* p = static_cast<const uint8_t*>(::LockResource(::LoadResource(nullptr, r)));
  return std::vector<uint8_t>(p, p + ::SizeofResource(nullptr, r));
}

uint32_t rd32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

void dxbc_checksum(const std::vector<uint8_t>& blob, uint32_t out[4]) {
  const uint8_t* data = blob.data() + 20;
  const size_t size = blob.size() - 20, full = size & ~size_t{63}, rest = size - full;
  const uint32_t bits = static_cast<uint32_t>(size * 8);
  uint32_t st[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  for (size_t i = 0; i < full; i += 64) md5_block(st, data + i);
  uint8_t block[64] = {};
  if (rest >= 56) {
    std::memcpy(block, data + full, rest);
    block[rest] = 0x80;
    md5_block(st, block);
    std::memset(block, 0, sizeof block);
    put32(block, bits);
  } else {
    put32(block, bits);
    std::memcpy(block + 4, data + full, rest);
    block[4 + rest] = 0x80;
  }
  put32(block + 60, (bits >> 2) | 1);
  md5_block(st, block);
  std::memcpy(out, st, sizeof st);
}


void expect_shader_container(const std::vector<uint8_t>& blob, uint32_t program_type, const char* name) {
  ASSERT_GT(blob.size(), 32u) << name;
  EXPECT_EQ(std::memcmp(blob.data(), "DXBC", 4), 0) << name;
  EXPECT_EQ(rd32(&blob[24]), blob.size()) << name << ": total size field";
  uint32_t sum[4];
  dxbc_checksum(blob, sum);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sum[i], rd32(&blob[4 + 4 * i])) << name << ", checksum word " << i;
  // The program chunk says shader model 4.0 of the right kind.
  bool found = false;
  for (uint32_t i = 0, n = rd32(&blob[28]); i < n; ++i) {
    const uint8_t* chunk = &blob[rd32(&blob[32 + 4 * i])];
    if (std::memcmp(chunk, "SHDR", 4) != 0) continue;
    found = true;
    uint32_t version = rd32(chunk + 8);
    EXPECT_EQ(version >> 16, program_type) << name;
    EXPECT_EQ((version >> 4) & 0xF, 4u) << name << ": major version";
    EXPECT_EQ(version & 0xF, 0u) << name << ": minor version";
  }
  EXPECT_TRUE(found) << name << " has no shader model 4 program";
}

}  // namespace g_t::test
