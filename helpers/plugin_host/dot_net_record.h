// The archive helper program's member record and its conversion into the Susie member record. Any
// thread.
#pragma once
#include <cstdint>

#include "helpers/plugin_host/susie.h"

namespace g_t {

#pragma pack(push, 1)
struct dot_net_file_info_t {
  wchar_t method[8];  // UTF-16, NUL-terminated within the field
  uint32_t position;  // the value extraction requests carry
  uint32_t compsize;
  uint32_t filesize;
  uint32_t timestamp;
  wchar_t path[200];
  wchar_t filename[200];
  uint32_t crc;
};
#pragma pack(pop)
static_assert(sizeof(dot_net_file_info_t) == 836, "the helper's record is a fixed wire layout");

// Texts go through the ANSI code page (empty when a character has no equivalent there) and are cut
// at a character boundary to fit their fields; numbers are copied.
void to_susie_file_info(const dot_net_file_info_t& in, susie_file_info_t& out);

// Copies ANSI text into a fixed field with its NUL, cut before a character that would not fit.
void copy_ansi_cut(const std::string& text, char* field, size_t field_size);

}  // namespace g_t
