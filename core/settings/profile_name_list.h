// A list control that shows channel-divider profile names (a settings window's profile list box and its
// audio-output combo box), and the three ways a profile-folder watch changes one. UI thread.
#pragma once
#include <string>

namespace g_t {

// Positions count from 0.
class name_list_t {
 public:
  virtual ~name_list_t() = default;
  virtual int count() const = 0;
  virtual std::wstring text(int i) const = 0;
  virtual void insert(int i, const std::wstring& name) = 0;  // i == count() appends
  virtual void erase(int i) = 0;
  virtual int selection() const = 0;  // -1 when nothing is selected
  virtual void select(int i) = 0;
};

// How an entry is compared with a name: a watch compares as it finds the profile records, so that a
// list whose positions follow the records keeps following them.
enum class name_match_t { any_case, exact };

// Deletes every entry equal to `name`.
void remove_name(name_list_t& list, const std::wstring& name, name_match_t match = name_match_t::any_case);
// Appends `name` unless an entry equals it.
void append_name_if_missing(name_list_t& list, const std::wstring& name, name_match_t match = name_match_t::any_case);
// Puts `new_name` in place of the first entry equal to `old_name`, keeping the list's selected position.
void replace_name(name_list_t& list, const std::wstring& old_name, const std::wstring& new_name,
                  name_match_t match = name_match_t::any_case);

}  // namespace g_t
