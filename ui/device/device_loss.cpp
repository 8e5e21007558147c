// A lost graphics device. UI thread.
#include "ui/device/device_loss.h"

#include "ui/device/present.h"

namespace g_t {

HRESULT end_draw(ID2D1RenderTarget* rt) { return device_calls.end_draw(rt); }

}  // namespace g_t
