// Entry of the main program: single instance, forwarding of a second start's command line, COM and
// OLE, the application window, the main loop and the orderly shutdown. UI thread.
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>
#include <ole2.h>
#include <cpuid.h>

#include <cstdlib>
#include <ctime>
#include <exception>
#include <string>
#include <vector>

#include "core/clients/moving_hatch.h"
#include "core/clients/sandbox.h"
#include "core/clients/saver_link.h"
#include "core/base/app_name.h"
#include "core/app/app_window.h"
#include "core/app/cmd_line.h"
#include "core/base/crash_filter.h"
#include "core/async/message_loop.h"
#include "core/base/prog.h"
#include "core/app/instance_mutex.h"
#include "core/app/second_instance.h"
#include "core/async/set_focus.h"
#include "core/app/shutdown.h"
#include "core/base/temp_file.h"
#include "core/base/text_utils.h"
#include "core/base/trace.h"
#include "core/main_window/main_window.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "viewer/view/viewer_view.h"
#include "navigation/tree_view.h"
#include "ui/device/language.h"
#include "ui/device/ui_settings.h"

// How long the session's end waits for the saver to write and end: well inside the seconds Windows
// gives a program.
constexpr DWORD session_end_saver_ms = 2000;

// The deferred-focus window exists before the entry point runs.
static const bool focus_window_made = (g_t::set_focus_t::inst(), true);

// The program already runs in another user's session: this start says so and ends without writing
// anything. The language is read from config.ini by itself: the settings' own reading may set a
// damaged file aside.
static void tell_other_session_runs() {
  wchar_t lang[MAX_PATH] = L"";
  ::GetPrivateProfileStringW(L"application", L"lang", L"jpn.lang", lang, MAX_PATH,
                             (g_t::get_user_dir() + L"config.ini").c_str());
  g_t::language_t texts(g_t::get_module_dir(), lang);
  ::MessageBoxW(nullptr, texts.get_text(L"velkin player は別のユーザーのセッションで実行中のため、起動できません。"),
                L"velkin player", MB_OK | MB_ICONINFORMATION);
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  TRACE_ENTER();
  ::SetUnhandledExceptionFilter(g_t::unhandled_exception_filter);
  ::timeBeginPeriod(1);

  unsigned cpu_info[4] = {};
  __get_cpuid(1, &cpu_info[0], &cpu_info[1], &cpu_info[2], &cpu_info[3]);
  const unsigned SSE2_mask = 1u << 26;
  TRACE(SSE2_mask & cpu_info[3]);

  std::wstring mutex_name = g_t::make_app_derived_name(L"Global\\", L"_mutex");
  HANDLE mutex = nullptr;
  switch (g_t::claim_instance(mutex_name.c_str(), g_t::create_instance_mutex, &mutex)) {
    case g_t::instance_claim_t::second:
      g_t::forward_cmd_line(::GetCommandLineW());
      ::timeEndPeriod(1);
      return 0;
    case g_t::instance_claim_t::other_session:
      tell_other_session_runs();
      ::timeEndPeriod(1);
      return 0;
    case g_t::instance_claim_t::first:
      break;
  }

  // What a crashed or killed run extracted. Only the start that holds the mutex may clear it (a second
  // start forwards and ends), and before anything of this run is extracted. No window exists yet.
  g_t::delete_left_temp_files();

  PROG(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  PROG(::OleInitialize(nullptr));
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  std::srand(static_cast<unsigned>(std::time(nullptr)));

  // The file system reads the playlist and the saved searches; it is built before the saver link, so
  // that the link, which sends them, is gone before it is.
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  // The plug-in host tells which picture and archive extensions its plug-ins read; opening a path
  // decides by them whether the viewer gets it.
  std::vector<std::wstring> picture_exts, archive_exts;
  PROG(g_t::sandbox_t::inst()->get_import_exts(&picture_exts));
  PROG(g_t::sandbox_t::inst()->get_archive_exts(&archive_exts));
  fs->susie_import_exts.set(std::move(picture_exts));
  fs->susie_archive_exts.set(std::move(archive_exts));
  // The saver link starts the saver once; at the end it sends what changed, then the settings are written.
  g_t::filesys_t::install_saver_sources(g_t::saver_t::inst());
  g_t::tree_view_t::install_pin_saver(g_t::saver_t::inst());
  g_t::viewer_view_t::install_saver_sources(g_t::saver_t::inst());
  g_t::add_shutdown_step([] { g_t::saver_t::inst().terminate(); });
  // The settings are read on their first use; the toolkit asks them for its language, font and key bindings.
  g_t::g_setting_lang = [] { return g_t::config_params_t::inst()->lang; };
  g_t::g_setting_font = [] { return g_t::config_params_t::inst()->font; };
  g_t::g_setting_keys = [] {
    g_t::config_params_t* params = g_t::config_params_t::inst();
    return g_t::key_bindings_t{params->keys, params->keys_size};
  };
  g_t::add_shutdown_step([] { g_t::config_params_t::inst()->write(); });
  g_t::app_window_t::set_transparent_query([] { return g_t::config_params_t::inst()->is_transparent != 0; });
  // The overlay client is built when the first window attaches; until then its watchdog has nothing to watch.
  g_t::moving_hatch_t::set_transparent_query([] { return g_t::config_params_t::inst()->is_transparent != 0; });
  g_t::app_window_t::set_overlay_watchdog([] {
    if (g_t::moving_hatch_t* client = g_t::moving_hatch_t::existing())
      client->on_timer(g_t::app_window_t::find_overlay_window, g_t::app_window_t::restore_window);
  });
  // The main windows serve the application window's and the command line's requests, show the loop's
  // failure notices and install every answer the panes and the file system ask of them.
  g_t::main_window_t::install_seams();
  // Windows ending the session (sign-out, shut-down, an update's restart) may end the process as soon
  // as WM_ENDSESSION returns: what the program's own end keeps is kept first, the settings before the
  // saver's last send (the quicker first), and the saver has written its files and ended before the
  // handler returns. The program stays usable should Windows not end it after all.
  g_t::app_window_t::set_session_end([] {
    g_t::main_window_t::store_for_session_end();
    g_t::config_params_t::inst()->write();
    g_t::release_temp_files();
    g_t::saver_t::inst().end_session(session_end_saver_ms);
  });

  WPARAM code = 0;
  try {
    g_t::app_window_t::inst();
    g_t::app_window_t::do_cmd_line(::GetCommandLineW());
    code = g_t::message_loop();
  } catch (const std::exception& e) {
    ::MessageBoxW(nullptr, g_t::ansi_to_wide(e.what()).c_str(), L"runtime_error", MB_OK);
    code = 0;
  }

  g_t::run_shutdown_steps();
  g_t::release_temp_files();
  ::OleFlushClipboard();
  ::timeEndPeriod(1);
  ::CloseHandle(mutex);
  // Worker threads (thumbnails, plug-in hosts) may still be running: the C runtime's exit would destroy
  // the singletons under them, so the process ends at once, as the main window's own ends do.
  g_t::quick_exit_process(static_cast<unsigned>(code));
}
