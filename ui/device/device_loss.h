// A lost graphics device: the results that tell of it. UI thread.
#pragma once
#include <windows.h>
#include <d2d1.h>

namespace g_t {

// Ends the drawing begun on `rt`; the result.
HRESULT end_draw(ID2D1RenderTarget* rt);

}  // namespace g_t
