// The capture stand-in of the overlay's test twin: Windows.Graphics.Capture is missing under Wine, so
// each capture copies the target's published image (tools/stand_ins/published_image.h) into a new
// texture every 16 ms on a thread of its own and announces it, as the system's frame pool does on its
// threads. It never calls into the target's thread, so frames keep coming while a target hangs.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/base/handles.h"
#include "helpers/overlay/capture.h"
#include "helpers/overlay/hatch_gpu.h"
#include "tools/stand_ins/published_image.h"

namespace g_t {
namespace {

constexpr DWORD frame_interval_ms = 16;

struct stand_in_capture_t {
  HWND window;
  int width, height;
  com_ptr_t<ID3D11Device> device;
  std::function<void()> on_frame;
  handle_t stop;  // manual-reset: set by close
  std::mutex slot_lock;
  com_ptr_t<ID3D11Texture2D> next;  // the frame not taken yet
};

// The published image in the top-left corner of a width x height picture; the rest stays transparent
// black, as a frame pool larger than its window leaves it.
void copy_published(const stand_in_capture_t& c, std::vector<uint8_t>& pixels) {
  std::fill(pixels.begin(), pixels.end(), 0);
  handle_t section(::OpenFileMappingW(FILE_MAP_READ, FALSE, test::published_image_name(c.window).c_str()));
  if (!section) return;
  const auto* view = static_cast<const uint8_t*>(::MapViewOfFile(section.get(), FILE_MAP_READ, 0, 0, 0));
  if (!view) return;
  test::published_image_t header;
  std::memcpy(&header, view, sizeof header);
  const uint64_t bytes = uint64_t{header.width} * header.height * 4;
  if (bytes + sizeof header <= test::published_image_bytes) {
    const int w = std::min<int>(header.width, c.width), h = std::min<int>(header.height, c.height);
    for (int y = 0; y < h; ++y)
      std::memcpy(&pixels[size_t(y) * c.width * 4], view + sizeof header + size_t(y) * header.width * 4, size_t(w) * 4);
  }
  ::UnmapViewOfFile(view);
}

com_ptr_t<ID3D11Texture2D> make_frame(const stand_in_capture_t& c, const std::vector<uint8_t>& pixels) {
  D3D11_TEXTURE2D_DESC desc = texture_2d_desc(c.width, c.height, DXGI_FORMAT_B8G8R8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
  D3D11_SUBRESOURCE_DATA init = {pixels.data(), static_cast<UINT>(c.width * 4), 0};
  com_ptr_t<ID3D11Texture2D> texture;
  // The device (not its context) is free-threaded: the texture is made here without the overlay's lock.
  if (FAILED(c.device->CreateTexture2D(&desc, &init, texture.put()))) texture.reset();
  return texture;
}

DWORD WINAPI capture_thread(void* param) {
  std::shared_ptr<stand_in_capture_t> c = std::move(*static_cast<std::shared_ptr<stand_in_capture_t>*>(param));
  delete static_cast<std::shared_ptr<stand_in_capture_t>*>(param);
  std::vector<uint8_t> pixels(size_t(c->width) * c->height * 4);
  while (::WaitForSingleObject(c->stop.get(), frame_interval_ms) == WAIT_TIMEOUT) {
    copy_published(*c, pixels);
    com_ptr_t<ID3D11Texture2D> frame = make_frame(*c, pixels);
    if (!frame) continue;
    {
      std::lock_guard<std::mutex> guard(c->slot_lock);
      c->next = frame;
    }
    c->on_frame();
  }
  return 0;
}

class stand_in_session_t final : public capture_session_t {
 public:
  explicit stand_in_session_t(std::shared_ptr<stand_in_capture_t> c) : c_(std::move(c)) {}
  ~stand_in_session_t() override { close(); }

  capture_frame_t try_get_next_frame() override {
    capture_frame_t frame;
    std::lock_guard<std::mutex> guard(c_->slot_lock);
    if (c_->next) {
      frame.arrived = true;
      frame.texture = c_->next;
      c_->next.reset();
    }
    return frame;
  }

  bool close() override {
    ::SetEvent(c_->stop.get());  // the thread ends by itself; it holds its own share of the state
    return true;
  }

 private:
  std::shared_ptr<stand_in_capture_t> c_;
};

class stand_in_item_t final : public capture_item_t {
 public:
  stand_in_item_t(HWND window, com_ptr_t<ID3D11Device> device) : window_(window), device_(std::move(device)) {}

  std::unique_ptr<capture_session_t> start(int width, int height, std::function<void()> on_frame) override {
    auto c = std::make_shared<stand_in_capture_t>();
    c->window = window_;
    c->width = width;
    c->height = height;
    c->device = device_;
    c->on_frame = std::move(on_frame);
    if (width <= 0 || height <= 0 || !c->stop.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr))) return nullptr;
    auto* share = new std::shared_ptr<stand_in_capture_t>(c);
    HANDLE thread = ::CreateThread(nullptr, 0, capture_thread, share, 0, nullptr);
    if (!thread) {
      delete share;
      return nullptr;
    }
    ::CloseHandle(thread);
    return std::make_unique<stand_in_session_t>(c);
  }

 private:
  HWND window_;
  com_ptr_t<ID3D11Device> device_;
};

class stand_in_system_t final : public capture_system_t {
 public:
  bool is_supported() override { return true; }
  bool init(ID3D11Device* device) override {
    device_ = device;
    return device != nullptr;
  }
  std::unique_ptr<capture_item_t> item_for_window(HWND window) override {
    if (!::IsWindow(window)) return nullptr;
    return std::make_unique<stand_in_item_t>(window, device_);
  }

 private:
  com_ptr_t<ID3D11Device> device_;
};

}  // namespace

std::unique_ptr<capture_system_t> make_capture_system() { return std::make_unique<stand_in_system_t>(); }

}  // namespace g_t
