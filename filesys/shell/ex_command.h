// The user's external commands: a configured command line run on chosen items, each passed as one
// quoted argument. UI thread.
#pragma once
#include <vector>

namespace g_t {

struct path_t;

struct ex_command_t {
  // Runs command `index` (0 to 15) on the items: its template with the environment variables
  // expanded, then each item's unique path text, or with the command's expand flag an archive
  // member's extracted copy. The program is started and not waited for; nothing is reported. A
  // command without a program runs nothing.
  static void execute(int index, path_t** paths, int count);
  // The slots a context menu offers, in slot order: every one whose command text is not empty (a name
  // alone makes no entry).
  static std::vector<int> offered_slots();
};

}  // namespace g_t
