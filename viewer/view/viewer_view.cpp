// The image viewer's view: construction, destruction, the window's own messages and the swap chain's
// targets. UI thread.
#include "viewer/view/viewer_view.h"
#include "viewer/view/viewer_drop.h"

#include <algorithm>

#include <commctrl.h>
#include <windowsx.h>
#include <imm.h>

#include "core/base/cs.h"
#include "core/base/prog.h"
#include "core/base/trace.h"
#include "core/clients/sandbox.h"
#include "core/threads/work_mgr.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "resources/resource_ids.h"
#include "ui/device/bitmap.h"
#include "ui/device/dx11.h"
#include "ui/device/present.h"
#include "ui/widgets/glow/tooltips.h"
#include "viewer/open/load_image_thread.h"
#include "viewer/render/viewer_dx11_res.h"
#include "viewer/view/viewer_timer.h"
#include "viewer/pane/viewer_window.h"
#include "viewer/view/wait_window.h"
#include "core/async/message_loop.h"

namespace g_t {

namespace {
sandbox_t* program_pool() { return sandbox_t::inst(); }
}  // namespace

sandbox_t* (*viewer_view_t::pool)() = program_pool;

// The header is a placeholder until the real size is known: 1024 x 1024 at 32 bits would take 1024
// x 1024 x 4 = 4,194,304 bytes. The positive height means bottom-up rows, matching the layout of
// `pixels`.
viewer_view_t::item_t::item_t(const path_t& path) : path(path) {
  header = {};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = 1024;
  header.biHeight = 1024;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
}

viewer_view_t::item_t::~item_t() {
  file_data.release();
  pixels.release();
  if (texture) texture->Release();
}

void viewer_view_t::item_t::release() {
  // The count starts at 0 with one holder, so a lone release takes it to -1 and deletes the item.
  // After one add_ref it is 1: the first release leaves 0 and the item lives, the second gives -1.
  // Test the value the interlocked call returns, not `refs`, which another thread may have changed
  // since.
  if (::InterlockedDecrement(&refs) < 0) delete this;
}

const wchar_t* viewer_view_t::item_t::get_unique_path() {
  // A flag rather than a test for an empty string, so an empty result is remembered too. Code that
  // changes `path` afterwards must clear the flag, or the old text is still returned.
  if (!unique_path_known) {
    unique_path_known = true;
    unique_path = filesys_t::inst()->get_unique_path(&path);
  }
  return unique_path.c_str();
}

viewer_view_t::viewer_view_t(viewer_window_t* owner) : lock(cs_t::inst()) {
  TRACE_ENTER();
  vw = owner;
  live_views().push_back(this);
  work_id = work_mgr_t::inst().make_work_id();

  WNDCLASSW winc = {};
  winc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  // The class procedure is the system default, so messages sent while the window is being created
  // never reach on_message. They get there only once the subclass is attached further down, when
  // the targets, loaders, tooltips and timer exist.
  winc.lpfnWndProc = ::DefWindowProcW;
  winc.hInstance = ::GetModuleHandleW(nullptr);
  winc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  winc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // With a null brush the background is not erased before a paint, which would flicker under the
  // swap chain's frames.
  winc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  winc.lpszClassName = L"viewer_view_t";
  PROG( ::RegisterClassW( &winc ) );
  // Created without WS_VISIBLE, and shown only as the constructor's last step. The 16 x 16 size
  // matches the initial client_width and client_height.
  PROG( TRACE ( handle.reset( ::CreateWindowEx( 0, L"viewer_view_t", L"", WS_CHILD, 0, 0, 16, 16, vw->handle.get(), nullptr, ::GetModuleHandle( nullptr ), nullptr ) ) ) );

  RECT client;
  ::GetClientRect(handle.get(), &client);
  TRACE( SUCCEEDED ( create_view_swap_chain( handle.get(), client.right, client.bottom, swap_chain.put() ) ) );
  make_targets();
  take_shared_objects();

  PROG( wait_window = new wait_window_t( this ) );
  for (int i = 0; i < 4; ++i) PROG( load_image_threads.push_back( new load_image_thread_t( this ) ) );
  PROG( tooltips = new tooltips_t( vw->mw, vw->mw->get_handle() ) );
  PROG( timer = new viewer_timer_t( handle.get() ) );
  PROG( update_status_bar() );
  // Without an input context the IME cannot turn key presses in this window into composition text.
  PROG( ::ImmAssociateContext( handle.get(), nullptr ) );
  // The destructor must remove the subclass with the same procedure and id 1; `this` comes back as
  // `self`.
  PROG( ::SetWindowSubclass( handle.get(), subclass_proc, 1, (DWORD_PTR)this ) );
  drop_target.attach(new drop_target_t(this));
  drop_source.attach(new drop_source_t(this));
  vw->mw->register_drag_drop(handle.get(), drop_target.get());
  PROG( ::ShowWindow( handle.get(), SW_SHOW ) );
}

// Needs a swap chain. The local buffer references end on return, but the views made here keep the
// back buffer in use, so they must be released before the buffers can be resized.
void viewer_view_t::make_targets() {
  TRACE_ENTER();
  dx11_t* dx = dx11_t::inst();
  com_ptr_t<ID3D11Texture2D> back_buffer;
  TRACE( SUCCEEDED ( swap_chain->GetBuffer( 0, __uuidof(ID3D11Texture2D), back_buffer.put_void() ) ) );
  TRACE( SUCCEEDED ( dx->dev->CreateRenderTargetView( back_buffer.get(), nullptr, rtv.put() ) ) );
  com_ptr_t<IDXGISurface> surface;
  TRACE( SUCCEEDED ( swap_chain->GetBuffer( 0, __uuidof(IDXGISurface), surface.put_void() ) ) );
  // At 96 DPI one Direct2D unit is one pixel, so drawing coordinates match client pixels at any
  // monitor scale. The bitmap can be a target but not a source to draw from.
  D2D1_BITMAP_PROPERTIES1 d2d_prop = D2D1::BitmapProperties1(
      D2D1_BITMAP_OPTIONS_TARGET | D2D1_BITMAP_OPTIONS_CANNOT_DRAW,
      D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
  TRACE( SUCCEEDED ( dx->d2d_dc->CreateBitmapFromDxgiSurface ( surface.get(), &d2d_prop, d2d_bitmap.put() ) ) );
  D2D1_RENDER_TARGET_PROPERTIES d2d_rt_prop = D2D1::RenderTargetProperties(
      D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
      96, 96);
  TRACE( SUCCEEDED ( dx->d2d_factory->CreateDxgiSurfaceRenderTarget ( surface.get(), &d2d_rt_prop, d2d_render_target.put() ) ) );
  // The overlay bitmaps belong to the render target: made again with it. A missing one is not drawn.
  const struct {
    int id;
    com_ptr_t<ID2D1Bitmap>* bitmap;
  } overlays[] = {{IDR_VIEWER_ARROW_LEFT, &arrow_marks[0]}, {IDR_VIEWER_ARROW_RIGHT, &arrow_marks[1]},
                  {IDR_VIEWER_MARK_ON, &bookmark_marks[0]},  {IDR_VIEWER_MARK_OFF, &bookmark_marks[1]},
                  {IDR_VIEWER_CUR_LEFT, &turn_marks[0]},     {IDR_VIEWER_CUR_RIGHT, &turn_marks[1]}};
  for (const auto& o : overlays) load_bitmap(d2d_render_target.get(), o.id, o.bitmap->put(), nullptr);
}

viewer_view_t::~viewer_view_t() {
  TRACE_ENTER();
  // Must come before the items are released, because the position is taken from the page on show.
  set_to_cursor_memory();
  live_views().erase(std::remove(live_views().begin(), live_views().end(), this), live_views().end());
  for (pl_item_t* node : temp_items) node->release();
  temp_items.clear();

  ::RemoveWindowSubclass(handle.get(), subclass_proc, 1);
  ::RevokeDragDrop(handle.get());

  // Every pending load becomes stale, and the hosts still busy with it end.
  work_mgr_t::inst().inc_seq(work_id);
  pool()->terminate_processes(work_id, false);

  delete tooltips;
  delete timer;
  delete wait_window;
  // The loaders were built with a pointer to this view, so they go before the page list and the
  // graphics objects.
  for (load_image_thread_t* loader : load_image_threads) delete loader;
  load_image_threads.clear();
  load_image_size_threads.clear();  // none is ever made

  for (item_t* item : items) {
    if (item->texture) {
      // Done here as well as in the item's destructor because another holder may keep the item
      // alive beyond the view. Clearing the pointer stops that destructor from releasing the
      // texture twice.
      item->texture->Release();
      item->texture = nullptr;
    }
    item->release();
  }
  items.clear();

  drop_target.reset();
  drop_source.reset();
  // Each array decays to a pointer to its first element, so the length is lost and the two indices
  // are written out.
  for (auto* marks : {arrow_marks, bookmark_marks, turn_marks}) {
    marks[1].reset();
    marks[0].reset();
  }
  d2d_bitmap.reset();
  d2d_render_target.reset();
  for (auto* p : {&const_buffer, &vertex_buffer}) p->reset();
  blend_state.reset();
  spread_srv[1].reset();
  spread_srv[0].reset();
  for (auto* p : {&sampler3, &sampler2, &sampler1, &sampler0, &sampler}) p->reset();
  for (auto* p : {&nor_ps, &mag_ps, &min_ps, &lanczos_ps, &pixel_shader}) p->reset();
  input_layout.reset();
  vertex_shader.reset();
  rtv.reset();
  swap_chain.reset();
  // The window goes last, after the swap chain that presents into it. Its subclass is already
  // removed, so its final messages do not reach the half-destroyed view.
  handle.reset();
}

LRESULT CALLBACK viewer_view_t::subclass_proc(HWND, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                              DWORD_PTR self) {
  return call_for_loop([&] { return reinterpret_cast<viewer_view_t*>(self)->on_message(message, wparam, lparam); });
}

}  // namespace g_t
