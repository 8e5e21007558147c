// The list of main windows, their indices and lookups. The lookups take the list's lock and may come
// from any thread; everything that changes the list runs on the UI thread.
#include "core/main_window/main_window.h"

namespace g_t {

std::vector<main_window_t*>* main_window_t::get_list() {
  // Never freed: windows may still be looked up while the process ends.
  static auto* list = new std::vector<main_window_t*>();
  return list;
}

int main_window_t::get_free_id() {
  lock_t lock = get_list_lock();
  bool used[MAX_WINDOW] = {};
  for (main_window_t* w : *get_list())
    if (w->id >= 0 && w->id < MAX_WINDOW) used[w->id] = true;
  for (int i = 0; i < MAX_WINDOW; ++i)
    if (!used[i]) return i;
  return -1;
}

main_window_t* main_window_t::get_window(int id) {
  lock_t lock = get_list_lock();
  for (main_window_t* w : *get_list())
    if (w->id == id) return w;
  return nullptr;
}

HWND main_window_t::get_window_handle(int id) {
  lock_t lock = get_list_lock();
  main_window_t* w = get_window(id);
  return w ? w->handle.get() : nullptr;
}

main_window_t* main_window_t::get_active_mw() {
  main_window_t* first = nullptr;
  for (main_window_t* w : *get_list()) {
    if (w->window_state != state_in_use) continue;
    if (w->is_active) return w;
    if (!first) first = w;
  }
  if (first) first->is_active = true;
  return first;
}

bool main_window_t::is_no_window() { return count_window() == 0; }

int main_window_t::count_window() {
  int count = 0;
  for (main_window_t* w : *get_list())
    if (w->window_state == state_in_use && !w->is_closing) ++count;
  return count;
}

}  // namespace g_t
