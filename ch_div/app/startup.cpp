// Entry of the channel-divider program: no command line and no single-instance check, so several copies
// may run side by side over the one settings file; the main window, the message loop and the settings
// written at the end. UI thread.
#include <windows.h>
#include <commctrl.h>
#include <cpuid.h>
#include <mmsystem.h>
#include <ole2.h>

#include "ch_div/config/config_window.h"
#include "ch_div/config/program_seams.h"
#include "ch_div/settings/config_params.h"
#include "ch_div/window/main_window.h"
#include "core/async/message_hook.h"
#include "core/async/message_loop.h"
#include "core/base/crash_filter.h"
#include "core/base/ol_windows.h"
#include "core/base/thread_record.h"
#include "core/base/trace.h"
#include "core/clients/moving_hatch.h"
#include "ui/device/ui_settings.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  TRACE_ENTER();
  ::SetUnhandledExceptionFilter(g_t::unhandled_exception_filter);
  ::timeBeginPeriod(1);

  unsigned cpu_info[4] = {};
  __get_cpuid(1, &cpu_info[0], &cpu_info[1], &cpu_info[2], &cpu_info[3]);
  const unsigned SSE2_mask = 1u << 26;
  TRACE(SSE2_mask & cpu_info[3]);

  ::CoInitialize(nullptr);
  ::OleInitialize(nullptr);
  ::InitCommonControls();

  // The settings are read on their first use; the toolkit and the overlay client ask them for the
  // language, the font and translucent moving.
  g_t::g_setting_lang = [] { return g_t::config_params_t::inst()->lang; };
  g_t::g_setting_font = [] { return g_t::config_params_t::inst()->font; };
  g_t::moving_hatch_t::set_transparent_query([] { return g_t::config_params_t::inst()->is_transparent != 0; });

  g_t::message_hook_mgr_t::inst();
  g_t::ol_windows_t::inst();
  g_t::install_config_window(g_t::main_window_t::inst());
  g_t::message_loop();

  // A settings window still open goes with the process, but its panes' edits are kept. The engine plays
  // on until the window is destroyed at process exit, after the settings are written.
  if (g_t::config_window_t* settings = g_t::config_window_t::current()) settings->commit_all();
  g_t::config_params_t::inst()->write();
  ::timeEndPeriod(1);
  return 0;
}
