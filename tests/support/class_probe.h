// The window classes a running program's windows use, read inside that program by the class probe
// (tools/stand_ins/class_probe.cpp) loaded into it. Test thread.
#pragma once
#include <windows.h>

#include <map>
#include <string>

namespace g_t::test {

// A class as the program registered it: styles, and the names the probe gives its cursor ("arrow",
// "wait", "size_we", "size_ns", "none", ...) and background brush ("null", "black", "btnface", "none", ...).
struct window_class_info_t {
  UINT style = 0;
  std::string cursor, brush;
};

// Loads `probe_dll` (full path) into `process` and has it list the classes of the program's own module
// that its windows use at that moment, through `list_file` (full path); by class name. Empty when the
// probe could not be loaded or run.
std::map<std::wstring, window_class_info_t> read_window_classes(HANDLE process, const std::wstring& probe_dll,
                                                                 const std::wstring& list_file);

}  // namespace g_t::test
