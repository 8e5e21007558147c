// Showing a frame of a Direct3D view that lives in a child window. UI thread.
#pragma once
#include <dxgi.h>
#include <windows.h>

namespace g_t {

// Makes the swap chain of a view in `window`: one B8G8R8A8 buffer of width x height whose contents are
// discarded on present, GDI-compatible so that the view can draw icons through GDI and present_view can
// copy it. Under Wine a window that a swap chain presents into gets an off-screen X window of its own, and
// neither its frames nor GDI drawing into it reach the screen any more: there the swap chain belongs to a
// hidden stand-in window instead, and the view stays a plain window.
HRESULT create_view_swap_chain(HWND window, UINT width, UINT height, IDXGISwapChain** out);

// Shows the frame in the swap chain's back buffer in `window`: presents it, or under Wine copies it into
// the window through GDI.
void present_view(IDXGISwapChain* swap_chain, HWND window);

// True when the process runs under Wine (checked once).
bool running_under_wine();

}  // namespace g_t
