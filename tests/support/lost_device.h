// Playing a lost graphics device through the program's device calls, and waiting for the program to
// build the device again. UI thread of the test.
#pragma once
#include <windows.h>
#include <d2d1.h>
#include <d3d11.h>

#include <functional>
#include <vector>

#include "core/base/com_ptr.h"

namespace g_t::test {

// While one lives, the device calls are the test's. After `lose`, every frame shown from a swap chain of
// the device of that moment, every drawing ended on a render target of that moment (the toolkit's shared
// one and the views' given) and every resize of such a swap chain report the loss, as a removed device's
// objects keep doing; objects made afterwards work. A frame that is not shown leaves its window black and
// a drawing that does not end leaves its target black, as a lost device leaves them.
class lost_device_t {
 public:
  lost_device_t();
  ~lost_device_t();
  lost_device_t(const lost_device_t&) = delete;
  lost_device_t& operator=(const lost_device_t&) = delete;

  void lose(std::vector<ID2D1RenderTarget*> view_targets = {});
  // Pumps the thread's messages until `shown` holds (which the objects of the lost device cannot bring
  // about); false when that did not happen within `ms`.
  bool wait_until_restored(const std::function<bool()>& shown, DWORD ms = 5000);

  // The calls that reported the loss.
  int failed_presents = 0, failed_draws = 0, failed_resizes = 0;

 private:
  com_ptr_t<ID3D11Device> device_;
  std::vector<com_ptr_t<ID2D1RenderTarget>> targets_;
};

}  // namespace g_t::test
