// The harness of the overlay's process tests; see overlay_support.h for the threads.
#include "tests/helpers/overlay_support.h"

#include <cstring>

#include "helpers/overlay/messages.h"
#include "tools/stand_ins/published_image.h"

namespace g_t::test {
namespace {

// Both messages are posted to the thread, not to a window, so they arrive with a null hwnd. main()
// checks for that, and a window's own message with the same number is still dispatched to its
// window.
constexpr UINT run_message = WM_APP;
constexpr UINT freeze_message = WM_APP + 1;

// Lives on the stack of window_thread_t::run(), which waits for `done` before returning; that wait
// keeps both members valid while the window thread uses them.
struct task_t {
  const std::function<void()>* fn;
  HANDLE done;
};

void register_class(const wchar_t* name, WNDPROC proc, HBRUSH background = nullptr) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  ::RegisterClassW(&wc);  // a class registered before stays in force
}

LRESULT CALLBACK owner_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == overlay::still_wanted_message) {
    auto* owner = reinterpret_cast<owner_window_t*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Until make_owner has stored the pointer, an ask is answered with 0 and left out of both
    // counts.
    if (!owner) return 0;
    // Read once, so that the reply and the refusal count agree even if a test changes the answer
    // in between.
    LRESULT answer = owner->answer;
    ++owner->asks;
    if (!answer) ++owner->refusals;
    return answer;
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

// The window keeps a bare pointer to `owner`, which must therefore stay in place until the window
// is destroyed.
HWND make_owner(owner_window_t& owner, const std::wstring& cls, const std::wstring& title) {
  register_class(cls.c_str(), owner_proc);
  HWND hwnd = ::CreateWindowExW(0, cls.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
  ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&owner));
  return hwnd;
}

}  // namespace

// -- window_thread_t ------------------------------------------------------------------------------------

window_thread_t::window_thread_t() {
  // The events must exist before the thread starts, as main() uses them. The constructor then
  // waits for `ready_`: posting to a thread without a message queue fails, and run() would wait
  // for a task that never arrived.
  ready_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  thawed_.reset(::CreateEventW(nullptr, TRUE, TRUE, nullptr));
  frozen_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  thread_.reset(::CreateThread(nullptr, 0, main, this, 0, &id_));
  ::WaitForSingleObject(ready_.get(), 10000);
}

window_thread_t::~window_thread_t() {
  // A frozen thread is blocked outside its message loop and would not get to WM_QUIT, so it is
  // released first.
  thaw();
  ::PostThreadMessageW(id_, WM_QUIT, 0, 0);
  ::WaitForSingleObject(thread_.get(), 10000);
}

DWORD WINAPI window_thread_t::main(void* param) {
  auto* self = static_cast<window_thread_t*>(param);
  MSG msg;
  ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists from here on
  ::SetEvent(self->ready_.get());
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!msg.hwnd && msg.message == run_message) {
      auto* task = reinterpret_cast<task_t*>(msg.lParam);
      (*task->fn)();
      ::SetEvent(task->done);
    } else if (!msg.hwnd && msg.message == freeze_message) {
      ::SetEvent(self->frozen_.get());
      ::WaitForSingleObject(self->thawed_.get(), INFINITE);
    } else {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return 0;
}

// Runs `fn` on the window thread and returns once it has finished, so `fn` may capture the
// caller's locals by reference. Calling this from the window thread itself would deadlock, and
// while the thread is frozen it blocks until another thread calls thaw().
void window_thread_t::run(const std::function<void()>& fn) {
  handle_t done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  task_t task = {&fn, done.get()};
  ::PostThreadMessageW(id_, run_message, 0, reinterpret_cast<LPARAM>(&task));
  ::WaitForSingleObject(done.get(), INFINITE);
}

// Returns once the thread has stopped pumping, or after 10 seconds. `thawed_` is reset before the
// message is posted, else the thread would run straight through its wait; `frozen_` is reset so
// that an earlier freeze does not satisfy this one.
void window_thread_t::freeze() {
  ::ResetEvent(thawed_.get());
  ::ResetEvent(frozen_.get());
  ::PostThreadMessageW(id_, freeze_message, 0, 0);
  ::WaitForSingleObject(frozen_.get(), 10000);
}

void window_thread_t::thaw() { ::SetEvent(thawed_.get()); }

// -- overlay_owners_t -----------------------------------------------------------------------------------

overlay_owners_t::overlay_owners_t(const sandbox_t& box, bool with_app, bool with_ch_div) {
  // A window's messages go to the thread that created it, and no other thread may destroy it, so
  // creation and destruction both run on `thread_`.
  thread_.run([&] {
    // Static because the class outlives this object: a later registration under the same name
    // fails, and the class goes on using the first brush.
    static HBRUSH grey = ::CreateSolidBrush(background_colour);
    register_class(L"overlay_test_background", ::DefWindowProcW, grey);
    background_ = ::CreateWindowExW(WS_EX_NOACTIVATE, L"overlay_test_background", L"", WS_POPUP | WS_VISIBLE, 0, 0,
                                    ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    if (with_app) app.hwnd = make_owner(app, box.app_name() + L"_app_window_t", box.app_name() + L"_app_window");
    if (with_ch_div) ch_div.hwnd = make_owner(ch_div, overlay::ch_div_class, overlay::ch_div_title);
  });
}

overlay_owners_t::~overlay_owners_t() {
  thread_.run([&] {
    for (HWND w : {app.hwnd, ch_div.hwnd, background_})
      if (w) ::DestroyWindow(w);
  });
}

// -- overlay_target_t -----------------------------------------------------------------------------------

uint32_t overlay_target_t::pattern(int x, int y) {
  // Red and green run from 64 to 190 in steps of 2 and repeat every 64 pixels: (10, 70) gives red
  // 84, green 76, blue 160, or 0x544CA0. No channel reaches 0 or 255, so a pixel is never black
  // and adding 0x010101 cannot carry into the next channel.
  return (64u + (x & 63) * 2) << 16 | (64u + (y & 63) * 2) << 8 | 160u;
}

// The order matters: the section's name is made from the window handle, so the window comes first,
// still hidden, and it is shown once its image has been published.
overlay_target_t::overlay_target_t(RECT r, bool topmost) {
  thread_.run([&] {
    register_class(L"overlay_test_target", proc);
    hwnd_ = ::CreateWindowExW(topmost ? WS_EX_TOPMOST : 0, L"overlay_test_target", L"target", WS_POPUP, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
  });
  section_.reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, published_image_bytes,
                                      published_image_name(hwnd_).c_str()));
  publish(r.right - r.left, r.bottom - r.top);
  thread_.run([&] { ::ShowWindow(hwnd_, SW_SHOWNOACTIVATE); });
}

overlay_target_t::~overlay_target_t() { destroy(); }

LRESULT CALLBACK overlay_target_t::proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE)
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
  auto* self = reinterpret_cast<overlay_target_t*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case overlay::move_ended_message:
    case overlay::move_taken_message: {
      // The rectangle is taken as the message arrives, on the window's own thread, so a test can
      // check where the target stood then even if it has moved since.
      event_t e = {message, {}};
      ::GetWindowRect(hwnd, &e.rect);
      std::lock_guard<std::mutex> guard(self->events_lock_);
      self->events_.push_back(e);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      RECT client;
      ::GetClientRect(hwnd, &client);
      std::vector<uint32_t> pixels(size_t(client.right) * client.bottom);
      for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) pixels[size_t(y) * client.right + x] = pattern(x, y);
      BITMAPINFO info = {};
      // The negative height makes the rows run top-down, matching the order in which `pixels` was
      // filled.
      info.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB};
      ::SetDIBitsToDevice(dc, 0, 0, client.right, client.bottom, 0, 0, 0, client.bottom, pixels.data(), &info,
                          DIB_RGB_COLORS);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

// Writes the header and then rows of exactly `width` pixels without padding, each made opaque.
// Header and pixels together must fit into published_image_bytes, the section's fixed size, also
// after a resize.
void overlay_target_t::publish(int width, int height) {
  auto* view = static_cast<uint8_t*>(::MapViewOfFile(section_.get(), FILE_MAP_WRITE, 0, 0, 0));
  if (!view) return;
  published_image_t header = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
  std::memcpy(view, &header, sizeof header);
  auto* pixels = reinterpret_cast<uint32_t*>(view + sizeof header);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = 0xFF000000u | pattern(x, y);
  ::UnmapViewOfFile(view);
}

RECT overlay_target_t::rect() const {
  RECT r = {};
  ::GetWindowRect(hwnd_, &r);
  return r;
}

bool overlay_target_t::topmost() const { return (::GetWindowLongW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// Finds the oldest matching event and leaves it in the list, so one that came before the call
// counts too. A test that repeats a move on the same target calls clear_events() first.
bool overlay_target_t::wait_for(UINT message, DWORD ms, event_t* got) {
  return wait_until(ms, [&] {
    std::lock_guard<std::mutex> guard(events_lock_);
    for (const event_t& e : events_) {
      if (e.message != message) continue;
      if (got) *got = e;
      return true;
    }
    return false;
  });
}

int overlay_target_t::count(UINT message) {
  std::lock_guard<std::mutex> guard(events_lock_);
  int n = 0;
  for (const event_t& e : events_) n += e.message == message;
  return n;
}

void overlay_target_t::clear_events() {
  std::lock_guard<std::mutex> guard(events_lock_);
  events_.clear();
}

void overlay_target_t::resize(int width, int height) {
  // The new image is published before the window changes, so whoever reacts to the new size finds
  // pixels to match.
  publish(width, height);
  thread_.run([&] { ::SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); });
}

void overlay_target_t::destroy() {
  thread_.run([&] {
    // A test may destroy the target early; the destructor then comes here a second time and finds
    // no window.
    if (::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
  });
}

// -- the overlay process ---------------------------------------------------------------------------------

bool overlay_process_t::start(const std::wstring& exe) {
  if (!process.start(exe)) return false;
  control_ = wait_for_window(overlay::control_class, overlay::control_title, 10000, process.id());
  return control_ != nullptr;
}

std::vector<HWND> overlay_process_t::copies() const { return copy_windows_of(process.id()); }

std::vector<HWND> copy_windows_of(DWORD process) {
  std::vector<HWND> found;
  // Each search continues behind the window found last. The null title matches any title, so the
  // process id alone tells this overlay's copies from another's.
  for (HWND h = nullptr; (h = ::FindWindowExW(nullptr, h, overlay::copy_class, nullptr)) != nullptr;) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(h, &owner);
    if (owner == process) found.push_back(h);
  }
  return found;
}

HWND find_control_window(DWORD not_process) {
  for (HWND h = nullptr; (h = ::FindWindowExW(nullptr, h, overlay::control_class, overlay::control_title)) != nullptr;) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(h, &owner);
    // Lets a test look past an overlay it already knows: after a restart, passing the old process
    // id finds the new one's window.
    if (owner != not_process) return h;
  }
  return nullptr;
}

// -- input and screen ------------------------------------------------------------------------------------

void move_cursor(POINT to) {
  const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT in = {};
  in.type = INPUT_MOUSE;
  // Normalised coordinates that the system maps back onto exactly this pixel.
  in.mi.dx = (to.x * 65536 + w - 1) / w;
  // Rounding up matters: with h = 768, y = 302 gives 25771, which maps back to 302.004 and so to
  // pixel 302; rounding down gives 25770, which maps to 301.99 and so to pixel 301.
  in.mi.dy = (to.y * 65536 + h - 1) / h;
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &in, sizeof in);
  // Injected input takes effect asynchronously, so wait until the cursor has arrived. Running out
  // of time is not reported here.
  wait_until(2000, [&] {
    POINT now = {};
    ::GetCursorPos(&now);
    return now.x == to.x && now.y == to.y;
  });
}

static void left_button(DWORD flag) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flag;
  ::SendInput(1, &in, sizeof in);
  const bool down = flag == MOUSEEVENTF_LEFTDOWN;
  // The high bit is the key's present state. If the button is already as wanted, this returns at
  // once.
  wait_until(2000, [&] { return ((::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0) == down; });
}

void press_left() {
  left_button(MOUSEEVENTF_LEFTDOWN);
  // Wine answers GetAsyncKeyState from a per-thread cache for up to 50 ms after the thread last asked its
  // server, as long as the key was up then: another process may see the press only that much later.
  ::Sleep(60);
}
// Needs no pause like the one in press_left(), since the cache described there holds only for a
// key that was up.
void release_left() { left_button(MOUSEEVENTF_LEFTUP); }

}  // namespace g_t::test
