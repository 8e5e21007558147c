// A viewer pane for the tests, the thread count and the back buffer. UI thread of the test.
#include "tests/viewer/view_support.h"

#include <tlhelp32.h>

#include "tests/support/ui_test_support.h"
#include "ui/device/dx11.h"

namespace g_t::test {

viewer_run_t::viewer_run_t() {
  init_com();
  // The pane gets the host's address, so the host has to outlive it.
  pane = std::make_unique<g_t::viewer_window_t>(&host);
  set_zoom(pane.get(), true, 3);  // the plain fit
  ::SetWindowPos(pane->hwnd(), nullptr, 0, 0, 1200, 740, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  pump_messages(20);
}

// Destroys the pane in the destructor's body, before any member goes, so the host is still there
// whatever the order of declaration.
viewer_run_t::~viewer_run_t() { pane.reset(); }

// The view moves to the frame first. While still a child of the pane it would vanish when the pane
// is hidden.
void viewer_run_t::place_view(int width, int height) {
  ::SetParent(view()->hwnd(), host.frame.get_handle());
  ::ShowWindow(pane->hwnd(), SW_HIDE);  // the view alone in the frame
  ::SetWindowPos(view()->hwnd(), HWND_TOP, 0, 0, width, height, SWP_NOACTIVATE);
  pump_messages(20);
}

// Writes the state directly into the menu item and the toolbar button and sends no command. An id
// found in only one of them is fine.
void set_option(g_t::viewer_window_t* pane, int id, int state) {
  if (g_t::popupmenu_t::item_t* item = pane->menubar->get_pm_item(id)) item->state = state;
  if (g_t::toolbar_t::item_t* button = pane->tool->get_tl_item(id)) button->state = state;
}

void set_zoom(g_t::viewer_window_t* pane, bool fit, int pos) {
  set_option(pane, g_t::v_fit_for_window, fit ? 1 : 0);
  // The slider has ten positions in fit mode and nine otherwise, so its size is set before the
  // position is applied.
  pane->tool->zoom->set_size(fit ? 10 : 9);
  pane->tool->zoom->set_pos_(pos, true, false);
}

int thread_count() {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  // Thread32First fails unless dwSize is filled in, which this initialiser does.
  THREADENTRY32 entry = {sizeof entry};
  int n = 0;
  // A thread snapshot covers the whole system whatever process id is passed, so the owner is
  // checked for each entry.
  for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) ++n;
  ::CloseHandle(snapshot);
  return n;
}

// Returns buffer 0 as packed rows in its own channel order, taking 4 bytes a pixel. Width and
// height are set even if mapping fails and the result is empty.
std::vector<uint8_t> read_back_buffer(g_t::viewer_view_t* view, int* width, int* height) {
  g_t::dx11_t* dx = g_t::dx11_t::inst();
  g_t::com_ptr_t<ID3D11Texture2D> back;
  view->swap_chain->GetBuffer(0, __uuidof(ID3D11Texture2D), back.put_void());
  D3D11_TEXTURE2D_DESC desc;
  back->GetDesc(&desc);
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  // Flags inherited from the swap chain's buffer may not be allowed on a staging texture.
  desc.MiscFlags = 0;
  g_t::com_ptr_t<ID3D11Texture2D> staging;
  dx->dev->CreateTexture2D(&desc, nullptr, staging.put());
  dx->dc->CopyResource(staging.get(), back.get());
  D3D11_MAPPED_SUBRESOURCE mapped = {};
  std::vector<uint8_t> out;
  *width = desc.Width;
  *height = desc.Height;
  if (FAILED(dx->dc->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped))) return out;
  for (UINT y = 0; y < desc.Height; ++y) {
    const auto* row = static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(y) * mapped.RowPitch;
    out.insert(out.end(), row, row + desc.Width * 4);
  }
  dx->dc->Unmap(staging.get(), 0);
  return out;
}

}  // namespace g_t::test
