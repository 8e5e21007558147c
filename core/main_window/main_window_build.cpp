// Building a main window, step by step, and the spare window built in the background. UI thread (the
// spare's steps on its own fiber of the UI thread).
#include <windows.h>
#include <commctrl.h>

#include "core/app/progress.h"
#include "core/async/message_loop.h"
#include "core/async/wid_scope.h"
#include "core/base/ol_windows.h"
#include "core/main_window/command_ids.h"
#include "core/main_window/guard_window.h"
#include "core/main_window/info_window.h"
#include "core/main_window/message_window.h"
#include "core/main_window/progress_window.h"
#include "core/main_window/main_window.h"
#include "core/main_window/main_window_popup.h"
#include "core/main_window/sizing_window.h"
#include "core/main_window/splitters.h"
#include "core/settings/config_params.h"
#include "filesys/shell/change_notify_t.h"
#include "filesys/filesys_t.h"
#include "navigation/tree_window.h"
#include "panes/filelist/pane/filelist_window.h"
#include "panes/playlist/playlist_window.h"
#include "player/pane/player_window.h"
#include "resources/resource_ids.h"
#include "ui/device/dpi.h"
#include "ui/device/dx11.h"
#include "ui/device/language.h"
#include "ui/device/step.h"
#include "ui/widgets/frame/pin_button.h"

namespace g_t {

namespace {

// The spare window's build: the loop runs it one step at a time while its queue is empty.
struct spare_window_build_t final : spare_build_t {
  // Runs on the build's fiber, where the steps inside the constructor can hand control back to the
  // message loop. Messages are therefore handled while the window is half made.
  void build() override {
    auto* w = new main_window_t(true);
    // Assigned only after the constructor has returned, so complete() stays false while steps of
    // it remain.
    window = w;
    w->window_state = main_window_t::state_spare;
    // Shown once off screen, so that the window has been through its first show when it is taken.
    RECT r;
    ::GetWindowRect(w->get_handle(), &r);
    // Without activation, so that showing a window nobody has asked for yet does not take the
    // keyboard from the one in use. The saved corner puts it back where it was first placed.
    const UINT keep = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    ::SetWindowPos(w->get_handle(), nullptr, -10000, -10000, 0, 0, keep | SWP_SHOWWINDOW);
    ::SetWindowPos(w->get_handle(), nullptr, r.left, r.top, 0, 0, keep | SWP_HIDEWINDOW);
  }
  bool complete() const override { return window && window->window_state == main_window_t::state_spare; }

  // Not owned: deleting the build leaves the window alive in the main window list, where it waits
  // to be taken.
  main_window_t* window = nullptr;
};

// The RECT is passed as two POINTs, and the null target maps both corners to screen coordinates. A
// client area of 800 by 600 whose corner lies at (100, 130) gives (100, 130, 900, 730).
RECT client_on_screen(HWND window) {
  RECT r;
  ::GetClientRect(window, &r);
  ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

// The work is cut into PROG steps, and a spare's build may pause between them, so the order
// matters to messages handled meanwhile: index and list first, then the frame, then its parts,
// then the settings that need those parts. Either way the window ends as a spare; hidden only
// decides whether the frame and the progress display are shown during the build.
main_window_t::main_window_t(bool hidden) {
  TRACE_ENTER();
  std::vector<main_window_t*>* list = get_list();
  // No step between taking the index and joining the list: another build must not take the same index.
  TRACE_AS(-1 != (id = get_free_id()), "-1 != ( id = get_free_id() )");
  wid_scope_t scope(id);
  // From here on, loops over the list meet this window before it has any parts, so they have to
  // test window_state or the pane pointers first.
  PROG_AS("list->push_back( this );", {
    lock_t lock = get_list_lock();
    list->push_back(this);
  });
  // Shell changes reach the views of every window through the one notifier, made with the first window.
  change_notify_t::inst();
  create_frame(hidden);
  PROG(filesys_t::inst()->init_playlist());
  create_parts();

  // One shell class serves both helpers and is created twice, once for each interface. COM must
  // already be initialised on this thread.
  PROG_AS("drag_source_helper.CoCreateInstance( CLSID_DragDropHelper )",
          ::CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper,
                             drag_source_helper.put_void()));
  PROG_AS("drop_target_helper.CoCreateInstance( CLSID_DragDropHelper )",
          ::CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDropTargetHelper,
                             drop_target_helper.put_void()));
  // Set once create_parts has filled the pane pointers; any earlier, a pause between two steps
  // could leave the flag true with panes still null.
  parts_made = true;
  PROG(message_hook_mgr_t::inst()->attach(this));

  const config_params_t* config = config_params_t::inst();
  // The window works on its own copy of the splitter positions and pins of each layout, so two
  // windows can differ until their values are stored again.
  for (int k = 0; k < layouts_total; ++k) {
    layouts[k].v_split1 = config->mv_v_split1[k];
    layouts[k].v_split2 = config->mv_v_split2[k];
    layouts[k].tree_pin = config->mw_tree_pin[k] != 0;
    layouts[k].playlist_pin = config->mw_playlist_pin[k] != 0;
  }
  // Layout 0's pins are only a starting value: change_layout loads the buttons again from the
  // layout it goes to.
  tree_pin->pinned = layouts[0].tree_pin;
  playlist_pin->pinned = layouts[0].playlist_pin;

  PROG(change_dpi(config->dpi, 0, nullptr));
  PROG(end_change_dpi());
  PROG(update_ui());
  PROG(update_shortcut());

  if (g_progress) PROG(delete g_progress);
  // SW_SHOWNA shows them without activating them, so a spare finished in the background does not
  // take the focus.
  for (HWND window : popup_windows) ::ShowWindow(window, SW_SHOWNA);
  // Set after the parts and settings are done, since walks over the list judge a window by this
  // state: preload, for one, starts no further spare while it finds one.
  window_state = state_spare;
  // Handled once the caller has put the window in use.
  if (close_deferred) ::PostMessageW(handle.get(), WM_CLOSE, 0, 0);
  if (exit_deferred) ::PostMessageW(handle.get(), WM_COMMAND, command_id::exit_program, 0);
}

// The frame gets its size in two goes: first the saved width and height as they are, then a size
// corrected for the monitor it landed on. The parts are children of the handle made here, so this
// has to run before create_parts.
void main_window_t::create_frame(bool hidden) {
  HINSTANCE module = ::GetModuleHandleW(nullptr);
  window_class_t frame_class;
  frame_class.proc = dpi_t::top_level_def_window_proc;
  frame_class.icon = ::LoadIconW(module, MAKEINTRESOURCEW(IDI_APP_ICON));
  toolkit_window_t::register_class(L"main_window_t", frame_class);
  const config_params_t* config = config_params_t::inst();
// Only text, for the trace and the step's name. A change to the arguments of the real call below
// has to be copied here by hand.
#define FRAME_STEP                                                                                           \
  "handle.reset( ::CreateWindowEx( WS_EX_LAYERED, L\"main_window_t\", L\"velkin player\", "                  \
  "WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, mw_width, mw_height, nullptr, nullptr, "              \
  "::GetModuleHandle( nullptr ), nullptr ) )"
  PROG_AS("TRACE(" FRAME_STEP ")", {
    TRACE_AS(handle.reset(::CreateWindowExW(WS_EX_LAYERED, L"main_window_t", L"velkin player", WS_OVERLAPPEDWINDOW,
                                            CW_USEDEFAULT, CW_USEDEFAULT, config->mw_width, config->mw_height,
                                            nullptr, nullptr, module, nullptr)),
             FRAME_STEP);
    // Subclassed before the step hands the loop its turn: a message that reaches the frame while its
    // parts are being made (the hidden spare is the first window of the class a search finds) must
    // neither destroy it nor be lost.
    ::SetWindowSubclass(handle.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  });
#undef FRAME_STEP
  // Windows does not show a layered window until its attributes are set. Alpha 255 makes it fully
  // opaque.
  PROG(::SetLayeredWindowAttributes(handle.get(), 0, 255, LWA_ALPHA));
  // CW_USEDEFAULT leaves the position to the system, so the DPI can be asked for only now that the
  // window exists.
  monitor_dpi = dpi_t::inst()->get_dpi(handle.get());
  // The saved size means something only together with the DPI it was saved at, so the rule gets
  // both, and the DPI of the monitor at hand.
  SIZE size = apply_size_rule({config->mw_width, config->mw_height}, sane_dpi(config->mw_size_dpi), monitor_dpi,
                              config->is_dpi_abs != 0);
  PROG(::SetWindowPos(handle.get(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
  PROG(ol_windows_t::inst()->attach(handle.get()));
  if (!hidden) {
    PROG(::ShowWindow(handle.get(), SW_SHOW));
    // Made only if there is none yet, and after the frame has its corrected size and is on show,
    // because it is placed by the client area's screen rectangle. The constructor deletes it
    // through g_progress when the steps are done.
    if (!g_progress) PROG(new progress_t(client_on_screen(handle.get())));
  }
}

// Each part gets this window while the members made after it are still null, so a part's
// constructor must not reach for a later one. The order also serves the two trees, which need the
// panes they are bound to.
void main_window_t::create_parts() {
  HINSTANCE module = ::GetModuleHandleW(nullptr);
  window_class_t inner_class;
  inner_class.cursor = ::LoadCursorW(nullptr, IDC_WAIT);
  toolkit_window_t::register_class(L"main_window_t_inner", inner_class);
  // Created without WS_VISIBLE and with a token size. lend_bare_parts makes them the parents of
  // the bars and pins in the full-screen viewer and player layouts.
  for (window_t* strip : {&top_wnd, &bottom_wnd})
    PROG_TRACE(strip->reset(::CreateWindowW(L"main_window_t_inner", L"", WS_CHILD, 0, 0, 16, 16, handle.get(), nullptr,
                                            module, nullptr)),
               "wnd.reset( ::CreateWindow( L\"main_window_t_inner\", L\"\", WS_CHILD, 0, 0, 16, 16, handle, nullptr, "
               "::GetModuleHandle( nullptr ), nullptr ) )");

  PROG_AS("v_splitter1 = NEW v_splitter1_t( this );", v_splitter1 = std::make_unique<v_splitter1_t>(this));
  PROG_AS("v_splitter2 = NEW v_splitter2_t( this );", v_splitter2 = std::make_unique<v_splitter2_t>(this));
  // A borrowed pointer shared by the four pin buttons; dx11_t keeps the ownership.
  ID2D1Bitmap* strip = dx11_t::inst()->d2d_img16_bmp.get();
  const language_t* texts = language_t::inst();
  PROG_AS("tree_pin = NEW pin_button_t( this, img16, 26, L\"ツリー\" );",
          tree_pin = std::make_unique<pin_button_t>(this, strip, 26, texts->get_text(L"ツリー")));
  PROG_AS("playlist_pin = NEW pin_button_t( this, img16, 35, L\"プレイリスト\" );",
          playlist_pin = std::make_unique<pin_button_t>(this, strip, 35, texts->get_text(L"プレイリスト")));
  PROG_AS("viewer_pin = NEW pin_button_t( this, img16, 27, L\"ビューア\" );",
          viewer_pin = std::make_unique<pin_button_t>(this, strip, 27, texts->get_text(L"ビューア")));
  PROG_AS("player_pin = NEW pin_button_t( this, img16, 28, L\"プレイヤー\" );",
          player_pin = std::make_unique<pin_button_t>(this, strip, 28, texts->get_text(L"プレイヤー")));
  PROG_AS("filelist_window = NEW filelist_window_t( this );",
          filelist_window = std::make_unique<filelist_window_t>(this));
  PROG_AS("playlist_window = NEW playlist_window_t( this );",
          playlist_window = std::make_unique<playlist_window_t>(this));
  PROG_AS("viewer_window = NEW viewer_window_t( this );", viewer_window = std::make_unique<viewer_window_t>(this));
  PROG_AS("player_window = NEW player_window_t( this );", player_window = std::make_unique<player_window_t>(this));
  // Each tree is bound to one pane and gets null for the other: this one to the file list, the
  // next to the viewer. get_tree_window picks between them by layout.
  PROG_AS("f_tree_window = NEW tree_window_t( this, filelist_window, nullptr );",
          f_tree_window = std::make_unique<tree_window_t>(this, filelist_window.get(), nullptr));
  PROG_AS("v_tree_window = NEW tree_window_t( this, nullptr, viewer_window );",
          v_tree_window = std::make_unique<tree_window_t>(this, nullptr, viewer_window.get()));
  PROG_AS("popup = NEW main_window_popup_t( this );", popup = std::make_unique<main_window_popup_t>(this));
  PROG_AS("guard_window = NEW guard_window_t( this );", guard_window = std::make_unique<guard_window_t>(this));
  PROG_AS("progress_window = NEW progress_window_t( this );",
          progress_window = std::make_unique<progress_window_t>(this));
  PROG_AS("message_window = NEW message_window_t( this );",
          message_window = std::make_unique<message_window_t>(this));
  PROG_AS("info_window = NEW info_window_t( this );", info_window = std::make_unique<info_window_t>(this));
  PROG_AS("sizing_window = NEW sizing_window_t( this );", sizing_window = std::make_unique<sizing_window_t>(this));
}

// Begins a background build only if an index is free and no window is spare or being built. A
// single step runs here; the message loop takes up the rest through g_spare_build.
void main_window_t::preload() {
  TRACE_ENTER();
  if (g_spare_build || get_free_id() < 0) return;
  for (main_window_t* w : *get_list())
    if (w->window_state == state_spare || w->window_state == state_building) return;
  auto* build = new spare_window_build_t();
  // Published before the first step, so that a preload reached from within that step returns at
  // its first test instead of starting a second build.
  g_spare_build = build;
  run_build_step(build);
  // finish_spare_build may have run during the step and deleted the build, so the pointer is
  // compared before anything is read through it. With the two tests swapped, freed memory would be
  // read.
  if (g_spare_build == build && (build->failed || build->complete())) {
    g_spare_build = nullptr;
    delete build;
  }
}

// Runs the rest of a half-built spare in one go instead of in the loop's idle turns. On return
// that build is over, whether it succeeded or failed; with none in progress nothing happens.
void main_window_t::finish_spare_build() {
  spare_build_t* build = g_spare_build;
  if (!build) return;
  // Taken out of the loop's hands: the remaining steps no longer yield.
  g_spare_build = nullptr;
  while (!build->failed && !build->complete()) run_build_step(build);
  delete build;
}

}  // namespace g_t
