// A saver link for tests that never connects and runs no save thread: the test reads the marks the code
// under test leaves on it. Test thread.
#pragma once
#include <string>

#include "core/clients/saver_link.h"

namespace g_t::test {

// The options of such a link; its pipe, "\\.\pipe\<name>_unused", is the test's own and never opened.
inline saver_t::options_t parked_saver_options(const std::wstring& name) {
  saver_t::options_t o;
  o.pipe_name = L"\\\\.\\pipe\\" + name + L"_unused";
  o.start_thread = false;
  return o;
}

}  // namespace g_t::test
