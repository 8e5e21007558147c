// Showing a frame of a Direct3D view that lives in a child window. UI thread.
#pragma once
#include <dxgi.h>
#include <windows.h>
#include <d2d1.h>

namespace g_t {

// How a view shows its frames: its swap chain presents into the view window (what Windows does), or a
// hidden stand-in window owns the swap chain and each frame is copied into the view through GDI. Under
// Wine a window that a swap chain presents into gets an off-screen X window of its own, and neither its
// frames nor GDI drawing into it reach the screen any more.
enum class present_path_t { swap_chain, gdi_copy };

// The path of views made from now on: gdi_copy under Wine, else swap_chain, set when the program
// starts. The views' tests force swap_chain under Wine to run the Windows path; a view keeps the path
// it was made with.
extern present_path_t view_present_path;

// Makes the swap chain of a view in `window`: one B8G8R8A8 buffer of width x height whose contents are
// discarded on present, GDI-compatible so that the view can draw icons through GDI and present_view can
// copy it. On the swap_chain path DXGI is told to leave the view's messages alone: Alt+Enter is the
// program's own full screen. The first failed call's result.
HRESULT create_view_swap_chain(HWND window, UINT width, UINT height, IDXGISwapChain** out);

// Shows the frame in the swap chain's back buffer in `window`: presents it, or copies it into the window
// through GDI when the swap chain belongs to the stand-in window. A lost device is reported
// (check_device_result); the result.
HRESULT present_view(IDXGISwapChain* swap_chain, HWND window);

// Gives a view's swap chain one B8G8R8A8 GDI-compatible buffer of width x height. A lost device is
// reported; the result. All views of the buffer must be released and unbound first.
HRESULT resize_view_buffers(IDXGISwapChain* swap_chain, UINT width, UINT height);

// The calls whose results tell that the device was lost: showing a view's frame (present_view's work),
// ending a Direct2D drawing and resizing a view's buffers (resize_view_buffers' work). The program
// starts with the real ones; a test puts in its own to play a lost device.
struct device_calls_t {
  HRESULT (*present)(IDXGISwapChain* swap_chain, HWND window);
  HRESULT (*end_draw)(ID2D1RenderTarget* rt);
  HRESULT (*resize_buffers)(IDXGISwapChain* swap_chain, UINT width, UINT height);
};
extern const device_calls_t real_device_calls;
extern device_calls_t device_calls;

// True when the process runs under Wine (checked once).
bool running_under_wine();

}  // namespace g_t
