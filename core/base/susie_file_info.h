// The archive member record of the Susie plug-in interface, as plug-ins fill it and as the plug-in
// host passes it to the main program unchanged. Plain data; any thread.
#pragma once
#include <cstdint>

namespace g_t {

#pragma pack(push, 1)
struct susie_file_info_t {
  char method[8];          // compression method, NUL-terminated within the field
  uint32_t position;       // passed back to GetFile
  uint32_t compsize;
  uint32_t filesize;
  uint32_t timestamp;      // seconds
  char path[200];          // folder inside the archive
  char filename[200];
  uint32_t crc;
};
#pragma pack(pop)
static_assert(sizeof(susie_file_info_t) == 428, "the member record is a fixed wire layout");

}  // namespace g_t
