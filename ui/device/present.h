// Showing a frame of a Direct3D view that lives in a child window. UI thread.
#pragma once
#include <dxgi.h>
#include <windows.h>

namespace g_t {

// Makes the swap chain of a view in `window`: one B8G8R8A8 buffer of width x height whose contents are
// discarded on present, GDI-compatible so that the view can draw icons through GDI and present_view can
// copy it.
HRESULT create_view_swap_chain(HWND window, UINT width, UINT height, IDXGISwapChain** out);

// Presents the swap chain of `window`. Under Wine, a frame presented into a child window is drawn past
// the top-level window's own surface, which covers it again on its next update, so the view stays
// black there: the back buffer (made GDI-compatible) is first copied into the window through GDI.
void present_view(IDXGISwapChain* swap_chain, HWND window);

// True when the process runs under Wine (checked once).
bool running_under_wine();

}  // namespace g_t
