// The main program's command line: "/f", "/v" or "/p" (any case), then paths. UI thread.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "filesys/filesys_t.h"

namespace g_t {

enum class cmd_mode_t { none, filer, viewer, player };

struct cmd_line_t {
  bool default_open = false;       // nothing to open but a new window
  cmd_mode_t mode = cmd_mode_t::none;
  std::vector<std::wstring> args;  // the path texts after the flags, in order
};

// Splits and decodes a whole command line (the program path stands first).
cmd_line_t parse_cmd_line(const wchar_t* text);

// What a command line asks the main windows to open: paths already made; in mode none or filer
// only the first argument is used.
struct open_request_t {
  bool default_open = false;
  cmd_mode_t mode = cmd_mode_t::none;
  std::vector<path_t> paths;
};

// Opens what a command line asks for (the program's own at start-up, or a forwarded one).
void do_cmd_line(const wchar_t* text);

// The main windows serve open requests; until one is set, requests are dropped.
void set_open_request_handler(std::function<void(open_request_t&&)> handler);

}  // namespace g_t
