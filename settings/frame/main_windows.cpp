// The main windows the settings panes tell, as the program put them in place. UI thread.
#include "settings/frame/main_windows.h"

namespace g_t {

namespace {

main_windows_t nobody;
main_windows_t* current = &nobody;

}  // namespace

main_windows_t* main_windows_t::inst() { return current; }

void main_windows_t::set(main_windows_t* windows) { current = windows ? windows : &nobody; }

}  // namespace g_t
