// The player view's thumbnail thread, and the view's bitmap made from the pixels it leaves. The thread
// runs at idle priority; update_thumb_bmp runs on the UI thread. Both under the view's lock.
#include "player/view/load_thumb_thread.h"

#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>
#include <process.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "core/clients/sandbox.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "core/threads/stack_reserve.h"
#include "core/threads/thread_leave.h"

namespace g_t {

bool player_view_t::thumb_fits(int width, int height, int region_size) {
  if (width < 1 || height < 1 || region_size < 0) return false;
  return 40 + static_cast<int64_t>(width) * height * 4 <= region_size;
}

player_view_t::load_thumb_thread_t::load_thumb_thread_t(player_view_t* view) : view(view) {
  event.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  TRACE(event.get());
  thread.reset(reinterpret_cast<HANDLE>(
      ::_beginthreadex(nullptr, system_call_stack, proc, this, stack_reservation, &thread_id)));
  TRACE(thread.get());
  ::SetThreadPriority(thread.get(), THREAD_PRIORITY_IDLE);
}

player_view_t::load_thumb_thread_t::~load_thumb_thread_t() {
  is_running = false;
  is_cancelled = true;
  wake();
  // A thumbnail request may hang on a plug-in host: end the busy hosts of the pool the file system
  // asks until the thread is out.
  while (::WaitForSingleObject(thread.get(), 100) == WAIT_TIMEOUT) {
    wake();
    filesys_t::inst()->host_pool()->terminate_processes(0, true);
  }
}

unsigned __stdcall player_view_t::load_thumb_thread_t::proc(void* self) {
  try {
    static_cast<load_thumb_thread_t*>(self)->main();
  } catch (const std::exception& e) {
    ::MessageBoxA(nullptr, e.what(), "runtime error", MB_OK);
  }
  return 0;
}

void player_view_t::load_thumb_thread_t::main() {
  wid_scope_t scope(view->wid);
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  ::OleInitialize(nullptr);
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  while (is_running) {
    is_working = false;
    ::InvalidateRect(view->hwnd(), nullptr, TRUE);
    ::WaitForSingleObject(event.get(), INFINITE);
    if (is_cancelled) continue;
    is_working = true;
    path_t copy;
    pl_item_t* item = nullptr;
    {
      lock_t l(view->lock);
      if (view->thumb_res.entry) {
        view->thumb_ready = true;
        continue;
      }
      item = view->current_item;
      if (!item || !item->is_path_assign) {
        view->thumb_ready = true;
        continue;
      }
      copy = item->path;
    }
    int w = 0, h = 0;
    mmf_resource_t res = filesys_t::inst()->get_thumb(&copy, 1024, 1024, &w, &h, false);
    lock_t l(view->lock);
    // The view moved on to another item meanwhile: this picture is not its.
    if (view->current_item != item) {
      res.release();
      continue;
    }
    if (!res.entry) {
      view->thumb_ready = true;
      continue;
    }
    view->thumb_res.release();
    view->thumb_res = res;
  }
  leave_thread();  // the shell objects this thread made go before it leaves COM
  ::OleUninitialize();
  ::CoUninitialize();
}

void player_view_t::clear_thumb() {
  lock_t l(lock);
  thumb_res.release();
  thumb_bmp.reset();
  thumb_ready = false;
}

void player_view_t::device_lost() {
  lock_t l(lock);
  thumb_bmp.reset();
}

void player_view_t::update_thumb_bmp() {
  lock_t l(lock);
  if (thumb_ready || !thumb_res.entry || thumb_bmp) return;
  mmf_resource_t::mapper_t mapped(&thumb_res);
  auto* bytes = static_cast<uint8_t*>(mapped.view);
  if (!bytes) {
    thumb_ready = true;
    return;
  }
  BITMAPINFOHEADER header;
  std::memcpy(&header, bytes, sizeof header);
  const int width = header.biWidth, height = header.biHeight;
  // The header is the thumbnail maker's word: its pixels must lie inside the region.
  if (!thumb_fits(width, height, thumb_res.size)) {
    thumb_ready = true;
    return;
  }
  // Turned top row first in a copy: the region stays as stored, so that the bitmap can be made from it
  // again after the device was lost.
  const uint8_t* rows = bytes + 40;
  const size_t stride = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> pixels(stride * height);
  for (int r = 0; r < height; ++r)
    std::memcpy(pixels.data() + r * stride, rows + (height - 1 - r) * stride, stride);
  const D2D1_BITMAP_PROPERTIES props = {{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED}, 96.0f, 96.0f};
  rt->CreateBitmap(D2D1::SizeU(static_cast<UINT32>(width), static_cast<UINT32>(height)), pixels.data(),
                   static_cast<UINT32>(stride), &props, thumb_bmp.put());
  if (!thumb_bmp) thumb_ready = true;
}

}  // namespace g_t
