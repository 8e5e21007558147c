// The channel divider's words for a chosen device that did not open, from the text table like its other
// texts: which device, what failed, what the user can do about it, and the system's code last. Any
// thread (the table is read-only once built).
#pragma once
#include <string>

#include "ch_div/engine/engine_failures.h"
#include "ui/device/language.h"

namespace g_t {

// One line each: the device ("入力ディバイスを開けませんでした: Loopback: velkin_stereo"), the failed step
// with what its code means where it is an everyday one, the way out (another input from the menu, or
// another profile or output device), and the code ("(0x88890003)").
std::wstring device_failure_text(const engine_failure::device_failure_t& failure,
                                 const language_t& texts = *language_t::inst());

}  // namespace g_t
