// Picture requests: decode, size and acceptance, each trying the accepting picture adapters in
// priority order. Request thread.
#include "core/base/defer_list.h"
#include "helpers/plugin_host/request_server.h"

namespace g_t {
namespace {

// Answers decode, size and acceptance requests from the same input: a file name and the file's
// bytes. Each handler reads its request completely, then asks find_image_plugin for accepting
// adapters. Decode and size pass the last adapter back to try the next one after a failure. A
// failed search still gets a reply, so the pipe stays in step.
struct picture_request_t {
  std::string name;
  std::vector<uint8_t> data;
  bool whole = false;  // the data block could be kept
};

picture_request_t read_picture_request(host_t& host) {
  picture_request_t r;
  host.owner_window = host.pipe.read_window();
  r.name = host.pipe.read_ansi();
  r.data = host.pipe.read_block(r.whole);
  return r;
}

const char* bytes_of(const picture_request_t& r) { return reinterpret_cast<const char*>(r.data.data()); }

// Decodes with one adapter: the pixel rows and the header, or false.
bool decode_with(susie_t& adapter, const picture_request_t& r, host_pipe_t& pipe) {
  HLOCAL info = nullptr, pixels = nullptr;
  void* info_bytes = nullptr;
  void* pixel_bytes = nullptr;
  defer_list_t release;
  // Captures by reference, so it releases just what was obtained by the time of the return,
  // unlocking each block before freeing it.
  release.add([&] {
    if (info_bytes) ::LocalUnlock(info);
    if (pixel_bytes) ::LocalUnlock(pixels);
    if (info) ::LocalFree(info);
    if (pixels) ::LocalFree(pixels);
  });
  if (adapter.GetPicture(bytes_of(r), static_cast<intptr_t>(r.data.size()), susie_input_memory, &info, &pixels,
                         nullptr, 0) != 0 ||
      !info || !pixels)
    return false;
  SIZE_T info_size = ::LocalSize(info), pixel_size = ::LocalSize(pixels);
  // Sizes are sent as int32_t, so a larger block could not be announced.
  if (pixel_size == 0 || pixel_size > 0x7FFFFFFF || info_size > 0x7FFFFFFF) return false;
  info_bytes = ::LocalLock(info);
  pixel_bytes = ::LocalLock(pixels);
  if (!info_bytes || !pixel_bytes) return false;
  // Nothing is sent until every check has passed: after a partial reply, returning false would let
  // the next adapter write a second one.
  pipe.write_i32(static_cast<int32_t>(pixel_size));
  pipe.write(pixel_bytes, pixel_size);
  pipe.write_i32(static_cast<int32_t>(info_size));
  pipe.write(info_bytes, info_size);
  return true;
}

}  // namespace

void serve_get_picture(host_t& host) {
  picture_request_t r = read_picture_request(host);
  if (r.whole) {
    for (susie_t* adapter = nullptr;
         (adapter = find_image_plugin(host.list, r.name.c_str(), r.data.data(), r.data.size(), adapter));)
      if (decode_with(*adapter, r, host.pipe)) return;
  }
  // Cannot be taken for a pixel size, which is at least 1.
  host.pipe.write_i32(-1);
}

void serve_get_picture_size(host_t& host) {
  picture_request_t r = read_picture_request(host);
  if (r.whole) {
    for (susie_t* adapter = nullptr;
         (adapter = find_image_plugin(host.list, r.name.c_str(), r.data.data(), r.data.size(), adapter));) {
      // Zeroed anew for each adapter, so one that reports success without filling it in counts as
      // having no size.
      susie_picture_info_t info = {};
      if (adapter->GetPictureInfo(bytes_of(r), static_cast<intptr_t>(r.data.size()), susie_input_memory, &info) == 0 &&
          info.width != 0 && info.height != 0) {
        int32_t size[2] = {info.width, info.height};
        host.pipe.write(size, sizeof size);
        return;
      }
    }
  }
  int32_t none[2] = {0, 0};
  host.pipe.write(none, sizeof none);
}

// The first acceptance settles the answer; nothing is decoded, so a 1 does not promise that
// decoding will succeed.
void serve_is_import_supported(host_t& host) {
  picture_request_t r = read_picture_request(host);
  bool accepted = r.whole && find_image_plugin(host.list, r.name.c_str(), r.data.data(), r.data.size(), nullptr);
  host.pipe.write_i32(accepted ? 1 : 0);
}

}  // namespace g_t
