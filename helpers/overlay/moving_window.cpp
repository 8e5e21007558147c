// One tracked window and its translucent copy: building, resizing, the start and the end of a move and
// the 16 ms timer that tells a click from a drag. UI thread, under the overlay's lock.
#include "helpers/overlay/moving_window.h"

#include <commctrl.h>
#include <dwmapi.h>
#include <mmsystem.h>

#include <atomic>

#include "core/base/cs.h"
#include "helpers/overlay/hang_guard.h"
#include "helpers/overlay/messages.h"
#include "helpers/overlay/move_geometry.h"
#include "helpers/overlay/overlay_exit.h"

namespace g_t {
namespace {

constexpr UINT_PTR move_timer = 1;
constexpr UINT move_timer_ms = 16;
constexpr uint32_t end_move_guard_ms = 1000;
constexpr int copy_margin = 16;  // the copy is this much larger than the target's frame each way

// Numbers start at 1 because 0 means no running capture, and hatch_overlay_t::frame_arrived drops
// a frame with token 0.
std::atomic<uint64_t> next_token{1};

void register_copy_class() {
  WNDCLASSW wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = overlay::copy_class;
  ::RegisterClassW(&wc);  // registered once; later attempts fail harmlessly
}

}  // namespace

RECT extended_frame_bounds(HWND target) {
  RECT bounds = {};
  if (FAILED(::DwmGetWindowAttribute(target, DWMWA_EXTENDED_FRAME_BOUNDS, &bounds, sizeof bounds)))
    ::GetWindowRect(target, &bounds);
  return bounds;
}

moving_hatch_t::window_t::window_t(hatch_overlay_t* overlay, HWND target) : overlay_(overlay), target_(target) {
  lock_t guard(hatch_overlay_t::lock());
  item_ = overlay_->capture->item_for_window(target_);
  if (!item_) end_overlay();
  RECT bounds = extended_frame_bounds(target_);
  // The margin is added once to the whole width and height, not on each side: a target frame of
  // 800 x 600 gets a copy of 816 x 616.
  width_ = bounds.right - bounds.left + copy_margin;
  height_ = bounds.bottom - bounds.top + copy_margin;

  register_copy_class();
  copy_.reset(::CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT,
                                overlay::copy_class, L"", WS_POPUP, overlay::copy_rest_position,
                                overlay::copy_rest_position, width_, height_, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr));
  // Only the colour key is active, so the 255 has no effect. Black pixels are left out on screen,
  // and hatch_gpu_t::draw clears to black, so the margin around the image does not show.
  if (!copy_ || !::SetLayeredWindowAttributes(copy_.get(), RGB(0, 0, 0), 255, LWA_COLORKEY) ||
      !::SetWindowSubclass(copy_.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this)))
    end_overlay();

  DXGI_SWAP_CHAIN_DESC desc = {};
  desc.BufferDesc.Width = width_;
  desc.BufferDesc.Height = height_;
  desc.BufferDesc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  desc.BufferDesc.RefreshRate = {0, 1};
  desc.SampleDesc.Count = 1;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = 1;
  desc.OutputWindow = copy_.get();
  desc.Windowed = TRUE;
  desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  desc.Flags = DXGI_SWAP_CHAIN_FLAG_GDI_COMPATIBLE;
  com_ptr_t<ID3D11Texture2D> buffer;
  if (FAILED(overlay_->gpu.factory->CreateSwapChain(overlay_->gpu.device.get(), &desc, swap_chain_.put())) ||
      FAILED(swap_chain_->GetBuffer(0, __uuidof(ID3D11Texture2D), buffer.put_void())) ||
      FAILED(overlay_->gpu.device->CreateRenderTargetView(buffer.get(), nullptr, target_view_.put())))
    end_overlay();

  // Still off screen. Shown without activation: the copy never takes the focus from its owner (and Wine
  // would otherwise hand it to the window manager, which makes every later move off screen wait for it).
  ::ShowWindow(copy_.get(), SW_SHOWNOACTIVATE);
  // Normally returns at once because the sizes match; it does work only if the target was resized
  // after its bounds were read above.
  update_size();
}

moving_hatch_t::window_t::~window_t() {
  lock_t guard(hatch_overlay_t::lock());
  // In any state but idle the target may be parked off screen, so it goes back under the cursor
  // before the entry disappears.
  if (state_ != idle) {
    close_capture();
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    put_target_back(cursor);
  }
  // Needed even when idle: prepare_move records the move while state_ is still idle, until
  // on_timer sees a drag or a release.
  overlay_->moves.end(target_);
  item_.reset();
  ::RemoveWindowSubclass(copy_.get(), subclass_proc, 1);
  target_view_.reset();
  swap_chain_.reset();
  session_.reset();
  copy_.reset();
}

void moving_hatch_t::window_t::update_size() {
  lock_t guard(hatch_overlay_t::lock());
  if (state_ != idle || (::GetWindowLongW(target_, GWL_STYLE) & WS_MAXIMIZE)) return;
  RECT bounds = extended_frame_bounds(target_);
  int w = bounds.right - bounds.left + copy_margin, h = bounds.bottom - bounds.top + copy_margin;
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  ::SetWindowPos(copy_.get(), nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // ResizeBuffers fails while anything still refers to the back buffer, and a binding in the
  // context counts, so both the binding and the view must go first.
  overlay_->gpu.context->OMSetRenderTargets(0, nullptr, nullptr);
  target_view_.reset();
  com_ptr_t<ID3D11Texture2D> buffer;
  // Width and height 0 take the size of the window's client area, so the copy has to be resized
  // before this call.
  if (FAILED(swap_chain_->ResizeBuffers(1, 0, 0, DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_SWAP_CHAIN_FLAG_GDI_COMPATIBLE)) ||
      FAILED(swap_chain_->GetBuffer(0, __uuidof(ID3D11Texture2D), buffer.put_void())) ||
      FAILED(overlay_->gpu.device->CreateRenderTargetView(buffer.get(), nullptr, target_view_.put())))
    restart_overlay();
}

bool moving_hatch_t::window_t::prepare_move(int x, int y) {
  // state_ stays idle while the timer waits for a drag, so a second request in that time is
  // accepted and restarts the wait from the new point.
  if (state_ != idle) return false;
  // GetAsyncKeyState reports physical buttons, so with swapped buttons the primary one is the
  // physical right button.
  right_button_ = ::GetSystemMetrics(SM_SWAPBUTTON) != 0;
  topmost_ = (::GetWindowLongW(target_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  start_ = {x, y};
  RECT window = {};
  ::GetWindowRect(target_, &window);
  // Where the cursor holds the window: a window at (100, 50) grabbed at (130, 60) gives (30, 10),
  // and a release at (500, 400) puts it at (470, 390).
  offset_ = {x - window.left, y - window.top};
  RECT bounds = extended_frame_bounds(target_);
  frame_ = {bounds.left - window.left, bounds.top - window.top};
  start_time_ = ::timeGetTime();
  overlay_->moves.begin(target_, offset_, topmost_);
  ::SetTimer(copy_.get(), move_timer, move_timer_ms, nullptr);
  return true;
}

LRESULT CALLBACK moving_hatch_t::window_t::subclass_proc(HWND, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                                          DWORD_PTR self) {
  return reinterpret_cast<window_t*>(self)->on_message(message, wparam, lparam);
}

LRESULT moving_hatch_t::window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && wparam == move_timer) {
    on_timer();
    return 0;
  }
  // This has the same value as attach_message, but that one goes to the control window, so the two
  // never meet in one handler.
  if (message == overlay::end_move_message) {
    end_move();
    return 0;
  }
  return ::DefSubclassProc(copy_.get(), message, wparam, lparam);
}

void moving_hatch_t::window_t::on_timer() {
  lock_t guard(hatch_overlay_t::lock());
  if (!(::GetAsyncKeyState(right_button_ ? VK_RBUTTON : VK_LBUTTON) & 0x8000)) {
    // Released before it became a drag: a click, and the target never moved.
    ::PostMessageW(target_, overlay::move_ended_message, 0, 0);
    ::KillTimer(copy_.get(), move_timer);
    overlay_->moves.end(target_);
    return;
  }
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  // The unsigned difference stays right when timeGetTime wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
  // A shift of (3, -3) after 249 ms keeps waiting; 4 pixels on one axis or 250 ms starts the drag.
  if (!is_drag(::timeGetTime() - start_time_, cursor.x - start_.x, cursor.y - start_.y)) return;
  ::KillTimer(copy_.get(), move_timer);
  ::ReleaseCapture();
  ::SetCapture(copy_.get());
  state_ = capture_started;
  start_capture();
}

void moving_hatch_t::window_t::start_capture() {
  token_ = next_token++;
  const uint64_t token = token_;
  // The handler holds the number, not this object, so a late frame cannot reach a destroyed entry;
  // frame_arrived looks the number up in the list. It also takes the lock held here, so a frame on
  // a capture thread waits until session_ is set.
  session_ = item_->start(width_, height_, [token] { hatch_overlay_t::frame_arrived(token); });
  if (!session_) end_overlay();
}

bool moving_hatch_t::window_t::close_capture() {
  token_ = 0;  // a frame announced from now on is dropped
  bool closed = !session_ || session_->close();
  session_.reset();
  return closed;
}

void moving_hatch_t::window_t::put_target_back(POINT cursor) {
  ::SetWindowPos(target_, topmost_ ? HWND_TOPMOST : HWND_TOP, cursor.x - offset_.x, cursor.y - offset_.y, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE);
}

void moving_hatch_t::window_t::end_move() {
  hang_guard_t hang(end_move_guard_ms);
  lock_t guard(hatch_overlay_t::lock());
  // complete_ending_moves sends the message to every copy, so entries that are idle or still
  // moving must ignore it, as must a repeat after the move has completed.
  if (state_ != ending) return;
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  // The target returns before the copy leaves, so there is no moment with neither on screen.
  put_target_back(cursor);  // waits for the target's thread; the guard covers a hang there
  ::SetWindowPos(copy_.get(), nullptr, overlay::copy_rest_position, overlay::copy_rest_position, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  close_capture();  // a failure to close changes nothing below
  ::ReleaseCapture();
  ::PostMessageW(target_, overlay::move_ended_message, 0, 0);
  overlay_->moves.end(target_);
  state_ = idle;
}

}  // namespace g_t
