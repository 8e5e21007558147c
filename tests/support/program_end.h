// What the real main program leaves when it has ended, checked by the tests that start it. Test thread.
#pragma once
#include "tests/support/sandbox.h"

namespace g_t::test {

// The program of `box` has ended: its saver writes and ends (within 30 s), "config.ini" has been
// written, and nothing went to "error.log".
void expect_settings_written_and_no_error_log(const sandbox_t& box);

}  // namespace g_t::test
