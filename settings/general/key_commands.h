// The bindable commands of the key pane's tree: six groups, each with its commands in tree order and
// their labels in the table's language. UI thread.
#pragma once
#include <string>
#include <vector>

namespace g_t {

class language_t;
class config_params_t;

struct key_command_t {
  int group;          // index into key_command_groups
  int id;             // command identifier
  std::wstring label;
};

extern const wchar_t* const key_command_groups[6];

// Every command item in tree order; the external commands carry the names `settings` has now.
std::vector<key_command_t> key_commands(const language_t* texts, const config_params_t* settings);

}  // namespace g_t
