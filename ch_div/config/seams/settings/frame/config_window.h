// The channel-divider program's settings window, for the panes it shares with the main program.
#pragma once
#include "ch_div/config/config_window.h"
