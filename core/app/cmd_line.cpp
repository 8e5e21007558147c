// Command-line decoding and the hand-over of open requests. UI thread.
#include "core/app/cmd_line.h"

#include <windows.h>
#include <shellapi.h>

#include "core/base/thread_record.h"

namespace g_t {

namespace {
std::function<void(open_request_t&&)>& open_handler() {
  static std::function<void(open_request_t&&)> handler;
  return handler;
}
}  // namespace

cmd_line_t parse_cmd_line(const wchar_t* text) {
  cmd_line_t out;
  int argc = 0;
  LPWSTR* argv = (text && *text) ? ::CommandLineToArgvW(text, &argc) : nullptr;
  if (!argv) argc = 0;
  std::vector<std::wstring> args(argv, argv + argc);
  if (argv) ::LocalFree(argv);

  if (args.size() < 2) {
    out.default_open = true;
    return out;
  }
  size_t i = 1;
  // Each flag at most once, in this fixed order: "/v /f x" keeps viewer mode and takes "/f" as a path.
  const std::pair<const wchar_t*, cmd_mode_t> flags[] = {
      {L"/f", cmd_mode_t::filer}, {L"/v", cmd_mode_t::viewer}, {L"/p", cmd_mode_t::player}};
  for (const auto& [flag, mode] : flags) {
    if (i < args.size() && ::CompareStringOrdinal(args[i].c_str(), -1, flag, -1, TRUE) == CSTR_EQUAL) {
      out.mode = mode;
      ++i;
    }
  }
  if (i == args.size()) {
    out.default_open = true;
    return out;
  }
  out.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return out;
}

void do_cmd_line(const wchar_t* text) {
  TRACE_ENTER();
  cmd_line_t cmd = parse_cmd_line(text);
  open_request_t request;
  request.mode = cmd.mode;
  request.default_open = cmd.default_open;
  if (!cmd.default_open) {
    bool single = cmd.mode == cmd_mode_t::none || cmd.mode == cmd_mode_t::filer;
    for (const std::wstring& arg : cmd.args) {
      path_t path;
      if (filesys_t::inst()->make_path(path, arg.c_str())) request.paths.push_back(path);
      if (single) break;  // further arguments are ignored
    }
    if (request.paths.empty()) return;  // nothing that could be opened
  }
  if (open_handler()) open_handler()(std::move(request));
}

void set_open_request_handler(std::function<void(open_request_t&&)> handler) {
  open_handler() = std::move(handler);
}

}  // namespace g_t
