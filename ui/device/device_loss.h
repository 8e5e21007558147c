// A lost graphics device: looking at the results that tell of it, the holders of objects made on the
// device, and making the device and their objects again. UI thread.
#pragma once
#include <windows.h>
#include <d2d1.h>

namespace g_t {

// Whether `hr` says that the device was removed or reset (a driver update or reset, a GPU switch, a
// remote-desktop reconnect) or that a Direct2D target has to be made again.
bool is_device_lost(HRESULT hr);

// Looks at the result of a call on the device: a loss has the device and every holder's objects made
// again, once, when the thread's message loop runs next (never inside the drawing that saw it). Returns
// `hr`.
HRESULT check_device_result(HRESULT hr);

// Ends the drawing begun on `rt` and looks at the result.
HRESULT end_draw(ID2D1RenderTarget* rt);

// Whoever keeps objects made on the process's graphics device (swap chains, targets, textures, bitmaps,
// brushes): on a loss it lets go of them (`device_lost`) before the device is made again, and makes
// what it cannot be without again afterwards (`device_restored`); what its painting makes on demand
// is left to the repaint that follows. Both run on the thread that made the holder, which is
// registered for its lifetime.
class device_user_t {
 public:
  device_user_t();
  virtual ~device_user_t();
  device_user_t(const device_user_t&) = delete;
  device_user_t& operator=(const device_user_t&) = delete;

  virtual void device_lost() {}
  virtual void device_restored() {}

 private:
  friend void remake_device();
  DWORD thread_;
};

// Makes the device and the objects of this thread's holders again now, then has every window of the
// thread repaint: what a loss seen by check_device_result runs from the message loop.
void remake_device();

}  // namespace g_t
