// A second start hands its whole command line to the running instance and exits.
#pragma once

namespace g_t {

// Finds the running instance's application window (retrying briefly while it is still starting) and
// sends it the command line with a time-out, so a hung first instance cannot hang this one.
// False when no window answered; the command line is then lost.
bool forward_cmd_line(const wchar_t* cmd_line);

}  // namespace g_t
