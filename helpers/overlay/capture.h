// The overlay's window capture: a seam with two implementations, the system's Windows.Graphics.Capture
// (capture_system.cpp, in the program) and a stand-in that tests build into a twin of the program.
// Created and started on the UI thread; frames are announced on a capture thread of the implementation,
// which must never wait on the captured window's thread.
#pragma once
#include <windows.h>
#include <d3d11.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "core/base/com_ptr.h"

namespace g_t {

// What taking the next frame gave.
struct capture_frame_t {
  bool arrived = false;                  // false: no frame was waiting
  com_ptr_t<ID3D11Texture2D> texture;    // null for a frame without a surface or a texture
  com_ptr_t<IUnknown> keep;              // the frame itself: its buffer stays ours while this lives
};

// One running capture of a window at one size (a frame pool with its session).
class capture_session_t {
 public:
  virtual ~capture_session_t() = default;
  virtual capture_frame_t try_get_next_frame() = 0;
  // Stops announcing frames and closes the session and the frame pool; false when closing failed. Does
  // not wait for an announcement under way: a late one must find out by itself that it is stale.
  virtual bool close() = 0;
};

// What is captured: one window.
class capture_item_t {
 public:
  virtual ~capture_item_t() = default;
  // Starts frames of width x height pixels (B8G8R8A8, 2 buffers) without the cursor; `on_frame` runs on a
  // capture thread for each frame that arrives. Null when the capture could not start.
  virtual std::unique_ptr<capture_session_t> start(int width, int height, std::function<void()> on_frame) = 0;
};

// The capture facility of the process.
class capture_system_t {
 public:
  virtual ~capture_system_t() = default;
  // Whether window capture works here; a facility that cannot even be reached counts as unsupported.
  virtual bool is_supported() = 0;
  // Ties frames to the Direct3D device that draws them; false on failure.
  virtual bool init(ID3D11Device* device) = 0;
  // The capture item of a window; null on failure.
  virtual std::unique_ptr<capture_item_t> item_for_window(HWND window) = 0;
};

// Defined once per program: the system capture in velkin_player_moving_hatch, the stand-in in its twin.
std::unique_ptr<capture_system_t> make_capture_system();

}  // namespace g_t
