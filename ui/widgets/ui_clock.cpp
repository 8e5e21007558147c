// The toolkit's clock: the multimedia timer's count unless a test sets another. UI thread.
#include "ui/widgets/ui_clock.h"

#include <mmsystem.h>

namespace g_t {

namespace {
DWORD system_now() { return ::timeGetTime(); }
}  // namespace

DWORD (*g_ui_clock)() = system_now;

}  // namespace g_t
