// The user's external commands: a configured command line run on chosen items, each passed as one
// quoted argument. UI thread.
#pragma once

namespace g_t {

struct path_t;

struct ex_command_t {
  // Runs command `index` (0 to 15) on the items: its template with the environment variables
  // expanded, then each item's unique path text, or with the command's expand flag an archive
  // member's extracted copy. The program is started and not waited for; nothing is reported. A
  // command without a program runs nothing.
  static void execute(int index, path_t** paths, int count);
};

}  // namespace g_t
