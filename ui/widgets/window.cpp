// Class registration, creation, subclassing and painting of the toolkit's windows. UI thread.
#include "ui/widgets/window.h"

#include <commctrl.h>

#include <set>
#include <string>

#include "core/async/message_loop.h"
#include "core/async/wid_scope.h"
#include "core/base/trace.h"
#include "ui/device/dx11.h"
#include "ui/device/step.h"

namespace g_t {

namespace {

// Step texts that name a class must outlive the splash that shows them.
const char* keep_text(std::string text) {
  // A set keeps each string in a node of its own, so the pointers handed out stay valid when later
  // texts are added. The same text given twice yields the same pointer.
  static std::set<std::string> texts;
  return texts.insert(std::move(text)).first->c_str();
}

std::string narrow(const wchar_t* s) {
  std::string out;
  for (; *s; ++s) out += (*s < 128) ? static_cast<char>(*s) : '?';
  return out;
}

}  // namespace

toolkit_window_t::~toolkit_window_t() { destroy(); }

// Windows refuses a class name this module has already registered, so for several windows of one
// class the options of the first registration stay in force.
void toolkit_window_t::register_class(const wchar_t* name, const window_class_t& options) {
  WNDCLASSW winc = {};
  winc.style = options.style;
  winc.lpfnWndProc = options.proc;
  winc.hInstance = ::GetModuleHandleW(nullptr);
  winc.hIcon = options.icon ? options.icon : ::LoadIconW(nullptr, IDI_APPLICATION);
  // `class_cursor` false wins over `cursor`. With no class cursor the system does not put the
  // arrow back on each mouse move, so the cursor the window sets stays.
  winc.hCursor = !options.class_cursor ? nullptr : options.cursor ? options.cursor : ::LoadCursorW(nullptr, IDC_ARROW);
  winc.hbrBackground = options.background ? options.background : static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  winc.lpszClassName = name;
  if (options.listed)
    PROG_AS("::RegisterClass( &winc );", ::RegisterClassW(&winc));
  else
    ::RegisterClassW(&winc);
}

void toolkit_window_t::create_child(const wchar_t* name, HWND parent, const window_class_t& options) {
  TRACE_ENTER();
  register_class(name, options);
  const char* text = keep_text("handle.reset( ::CreateWindowEx( 0, L\"" + narrow(name) +
                               "\", L\"\", WS_CHILD, 0, 0, 10, 10, parent, nullptr, ::GetModuleHandle( nullptr ), "
                               "nullptr ) )");
  const char* step = keep_text(std::string("TRACE(") + text + ")");
  PROG_AS(step, TRACE_AS(handle.reset(::CreateWindowExW(0, name, L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                                                        ::GetModuleHandleW(nullptr), nullptr)),
                         text));
  rt = dx11_t::inst()->d2d_render_target.get();
  // The subclass comes after creation, so the messages sent during CreateWindowExW, WM_CREATE
  // among them, go to `options.proc` and not to `on_message`. The window is also still hidden, as
  // WS_VISIBLE is not given.
  subclass();
}

void toolkit_window_t::subclass(bool listed) {
  if (listed)
    PROG_AS("::SetWindowSubclass( handle, subclass_proc, 1, (DWORD_PTR)this );",
            ::SetWindowSubclass(handle.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this)));
  else
    ::SetWindowSubclass(handle.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  subclassed_ = true;
}

// With the subclass gone first, `on_message` sees neither WM_DESTROY nor WM_NCDESTROY from here;
// it sees them only when something else destroys the window, for example along with its parent.
void toolkit_window_t::destroy() {
  if (subclassed_ && handle) ::RemoveWindowSubclass(handle.get(), subclass_proc, 1);
  subclassed_ = false;
  handle.reset();
}

void toolkit_window_t::device_restored() {
  if (rt) rt = dx11_t::inst()->d2d_render_target.get();
}

LRESULT toolkit_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  return default_message(message, wparam, lparam);
}

LRESULT toolkit_window_t::default_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (swallows_key_menu && is_key_menu(message, wparam)) return 0;
  return ::DefSubclassProc(handle.get(), message, wparam, lparam);
}

void toolkit_window_t::track_leave() {
  // The request is good for one WM_MOUSELEAVE; after that message it has to be made again.
  TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, handle.get(), 0};
  ::TrackMouseEvent(&tme);
}

void toolkit_window_t::resize_back_buffer(back_dc_t& buffer) {
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  buffer.resize(rc.right - rc.left, rc.bottom - rc.top);
}

void toolkit_window_t::paint_back_buffered(back_dc_t& buffer, const draw_fn& draw, const gdi_fn& gdi, bool redraw) {
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  if (!buffer.dc) {
    buffer.resize(rc.right, rc.bottom);
    // A new buffer holds no picture yet, so it is drawn even when the caller asked only for a
    // copy.
    redraw = true;
  }
  if (redraw && draw) {
    // The render target is shared by the toolkit's windows, so each paint binds it to its own DC
    // and resets the transform that another window may have left.
    rt->BindDC(buffer.dc.get(), &rc);
    rt->BeginDraw();
    rt->SetTransform(D2D1::Matrix3x2F::Identity());
    draw(rt, rc);
    end_draw(rt);
  }
  // GDI follows the end of the Direct2D drawing, which reaches the DC only at EndDraw; GDI output
  // made earlier could be drawn over.
  if (redraw && gdi) gdi(buffer.dc.get(), rc);
  PAINTSTRUCT ps;
  // BeginPaint clips the copy to the update region and validates that region; without it WM_PAINT
  // would keep coming.
  HDC dc = ::BeginPaint(handle.get(), &ps);
  ::BitBlt(dc, 0, 0, rc.right, rc.bottom, buffer.dc.get(), 0, 0, SRCCOPY);
  ::EndPaint(handle.get(), &ps);
}

// `draw` is called without a test and must not be empty, unlike in paint_back_buffered; only `gdi`
// may be.
void toolkit_window_t::paint_direct(const draw_fn& draw, const gdi_fn& gdi) {
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(handle.get(), &ps);
  rt->BindDC(dc, &rc);
  rt->BeginDraw();
  rt->SetTransform(D2D1::Matrix3x2F::Identity());
  draw(rt, rc);
  end_draw(rt);
  if (gdi) gdi(dc, rc);
  ::EndPaint(handle.get(), &ps);
}

void toolkit_window_t::paint_black() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(handle.get(), &ps);
  RECT client;
  ::GetClientRect(handle.get(), &client);
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::EndPaint(handle.get(), &ps);
}

LRESULT CALLBACK toolkit_window_t::subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                                 UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<toolkit_window_t*>(data);
  // Handlers run through call_for_loop: an exception must not unwind through the system's frames, and
  // the loop shows its notice in the main window the handler worked for.
  auto handle_it = [&] { return call_for_loop([&] { return self->on_message(message, wparam, lparam); }); };
  // The handler runs first, while `handle` still names the window. The members are written after
  // it, so a WM_NCDESTROY handler must not delete the object.
  if (message == WM_NCDESTROY) {
    // Destroyed from outside (with its parent): the handle must not be destroyed again later.
    LRESULT result = handle_it();
    ::RemoveWindowSubclass(window, subclass_proc, id);
    self->subclassed_ = false;
    self->handle.release();
    return result;
  }
  if (self->wid >= MAX_WINDOW) return handle_it();
  // Also marks the window in a running operation that sent the message, so that operations started
  // for that main window can cancel it.
  wid_scope_t scope(self->wid);
  return handle_it();
}

}  // namespace g_t
