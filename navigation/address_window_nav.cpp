// The address bar's navigation: installing a path and its segments, the history and its steps, the
// toolbar commands, clicks by part and the drop-down lists' answers. UI thread; the segments are built
// and the parent folder is found on pool threads.
#include "navigation/address_window.h"

#include <shlobj.h>

#include "core/async/a_sync.h"
#include "core/async/set_focus.h"
#include "core/async/wid_scope.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

namespace {

// Whether `text` contains `part`, ignoring case.
bool text_contains_ignore_case(const wchar_t* text, const wchar_t* part) {
  std::wstring a = text, b = part;
  for (auto* s : {&a, &b})
    if (!s->empty()) ::CharLowerBuffW(s->data(), static_cast<DWORD>(s->size()));
  return a.find(b) != std::wstring::npos;
}

// Clears a flag when the scope ends, however it ends.
struct flag_scope_t {
  explicit flag_scope_t(bool& flag) : flag(flag) { flag = true; }
  ~flag_scope_t() { flag = false; }
  bool& flag;
};

}  // namespace

int address_window_t::pl_change_of(const path_t& p) {
  return p.is_pl_item && p.pl_item ? static_cast<int>(p.pl_item->change_count) : 0;
}

std::vector<std::unique_ptr<address_window_t::item_t>> address_window_t::make_items(const std::wstring& text) {
  std::vector<std::unique_ptr<item_t>> out;
  std::wstring joined;
  for (const std::wstring& part : filesys_t::parse_path(text.c_str())) {
    if (!out.empty()) joined += L"\\";
    joined += part;
    auto item = std::make_unique<item_t>();
    item->name = part;
    item->path_text = joined;
    out.push_back(std::move(item));
  }
  return out;
}

void address_window_t::set_path_async(path_t shown) {
  // Until installed, the new segments belong to this step and go with it when it is cancelled.
  std::vector<std::unique_ptr<item_t>> fresh;
  const std::wstring text = shown.path.c_str();
  const bool pl_entry = shown.is_pl_item != 0;
  a_wait([&] {
    fresh = make_items(text);
    if (!pl_entry) return;
    lock_t hold(filesys_t::inst()->cs);
    for (auto& item : fresh) item->pl_seen_change = pl_change_of(item->get_path());
  });
  if (g_fiber) barrier();
  {
    lock_t hold(lock);
    path = shown;
    reset_icon_(&path);
  }
  items = std::move(fresh);
  is_saved_search = path.kind == 2;
  can_expand = path.kind > 2 || (path.attributes & SFGAO_LINK) != 0 ||
               text_contains_ignore_case(path.path.c_str(), L".lnk\\");
  if (!can_expand && path.is_pl_item && path.pl_item) {
    lock_t hold(filesys_t::inst()->cs);
    can_expand = path.pl_item->is_path_assign != 0;
  }
  update_items_width();
  RECT client;
  ::GetClientRect(handle.get(), &client);
  ::SendMessageW(handle.get(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  ::InvalidateRect(handle.get(), nullptr, FALSE);
  set_path_(path);
  update_ui();
  mw->set_window_text(&path);
}

void address_window_t::set_path_(const path_t& shown) {
  if (nav_back || nav_forward) return;
  if (hist_idx >= 0 && same_path_text(history[hist_idx]->path.path.c_str(), shown.path.c_str())) return;
  ++hist_idx;
  history.erase(history.begin() + hist_idx, history.end());
  auto entry = std::make_unique<hist_t>();
  entry->path = shown;
  if (shown.is_pl_item) {
    lock_t hold(filesys_t::inst()->cs);
    entry->pl_seen_change = pl_change_of(shown);
  }
  history.push_back(std::move(entry));
  update_ui();
}

void address_window_t::set_root_path(path_t* root) {
  // While a back or forward step shows its entry, the index still names the entry being left, whose
  // root must stay; the entry shown keeps the root it was shown with.
  if (hist_idx < 0 || nav_back || nav_forward) return;
  hist_t& entry = *history[hist_idx];
  if (same_path_text(entry.root_path.path.c_str(), root->path.c_str())) return;
  entry.has_root = true;
  entry.root_path = *root;
  if (root->is_pl_item) {
    lock_t hold(filesys_t::inst()->cs);
    entry.root_pl_seen_change = pl_change_of(*root);
  }
  update_ui();
}

void address_window_t::show_entry_async(int target, int mode) {
  const hist_t& entry = *history[target];
  path_t shown = entry.path;
  path_t root = entry.root_path;
  const bool has_root = entry.has_root;
  owner.show_path(&shown, mode, owner.viewer && has_root ? &root : nullptr);
}

void address_window_t::next_async() {
  flag_scope_t step(nav_forward);
  const int target = hist_idx + 1;
  if (target >= static_cast<int>(history.size())) return;
  show_entry_async(target, 2);
  hist_idx = target;
  update_ui();
}

void address_window_t::prev_async() {
  flag_scope_t step(nav_back);
  const int target = hist_idx - 1;
  if (target < 0) return;
  show_entry_async(target, 2);
  hist_idx = target;
  update_ui();
}

void address_window_t::up_async() {
  const std::wstring text = path.path.c_str();
  path_t parent;
  a_wait([&] {
    const std::wstring parent_text = filesys_t::get_parent_path(text.c_str());
    if (!filesys_t::inst()->make_path(parent, parent_text.c_str())) failed_a_wait();
  });
  owner.show_path(&parent, 2, nullptr);
  update_ui();
}

void address_window_t::open_here_async(path_t* target) {
  if (owner.viewer) mw->open_viewer_path_async(target, 0);
  else mw->open_filer_path_async(target);
}

void address_window_t::open_in_clone(const path_t& target) {
  pane_host_t* other = mw->clone();
  auto copy = std::make_shared<path_t>(target);
  const bool viewer = owner.viewer;
  wid_scope_t scope(other ? window_index_of(other) : wid);
  a_sync(1, false) << [other, copy, viewer] {
    if (!other) failed_a_sync();
    if (viewer) other->open_viewer_path_async(copy.get(), 0);
    else other->open_filer_path_async(copy.get());
  };
}

RECT address_window_t::arrow_anchor(int x) const {
  RECT anchor = {x, 0, x + arrow_width, text_height + 2 * margin};
  ::MapWindowPoints(handle.get(), nullptr, reinterpret_cast<POINT*>(&anchor), 2);
  return anchor;
}

void address_window_t::on_command(int command) {
  const int n = static_cast<int>(items.size());
  switch (command) {
    case cmd_back:
    case cmd_forward:
    case cmd_up: {
      static const int filelist_ids[] = {filelist_back, filelist_forward, filelist_up};
      static const int viewer_ids[] = {viewer_back, viewer_forward, viewer_up};
      const int id = (owner.viewer ? viewer_ids : filelist_ids)[command - cmd_back];
      ::SendMessageW(owner.window, WM_COMMAND, id, 0);
      return;
    }
    case cmd_go: {
      if (editing) {
        a_sync(1, false) << [this] { end_edit_async(); };
        return;
      }
      auto copy = std::make_shared<path_t>(path);
      a_sync(1, false) << [this, copy] { open_here_async(copy.get()); };
      return;
    }
    case cmd_expand: {
      if (!can_expand) return;
      path_t source = path;
      source.everything_parse();
      const std::wstring real = filesys_t::inst()->get_unique_path(&source);
      auto target = std::make_shared<path_t>();
      if (!filesys_t::inst()->make_path(*target, real.c_str())) return;
      a_sync(1, false) << [this, target] { open_here_async(target.get()); };
      return;
    }
    case cmd_ev_folder: {
      if (!is_saved_search || n != 2) return;
      toolbar_t::item_t* button = get_tl_item(cmd_ev_folder);
      if (button && button->state == 1) filesys_t::inst()->remove_ev_item(items[1]->name.c_str());
      else filesys_t::inst()->add_ev_item(items[1]->name.c_str());
      update_ui();
      return;
    }
    case cmd_back_list:
    case cmd_forward_list: {
      const bool back = command == cmd_back_list;
      std::vector<path_t*> list;
      if (back) {
        for (int i = hist_idx - 1; i >= 0; --i) list.push_back(&history[i]->path);
      } else {
        for (int i = hist_idx + 1; i < static_cast<int>(history.size()); ++i) list.push_back(&history[i]->path);
      }
      if (list.empty()) return;
      hist_list_back = back;
      hist_list_forward = !back;
      RECT anchor;
      tool->get_rect_from_cmd(back ? cmd_back : cmd_forward, &anchor);
      ::MapWindowPoints(tool->hwnd(), nullptr, reinterpret_cast<POINT*>(&anchor), 2);
      // The list takes copies of the entries.
      hist_popup->popup(&anchor, list.data(), static_cast<int>(list.size()), false);
      return;
    }
  }
}

void address_window_t::on_button_down(int x, int y, bool right) {
  pressed.hit = hit_test(x, y, &pressed.index);
  if (right) right_pressed = true;
  ::SetCapture(handle.get());
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void address_window_t::on_left_up(int x, int y) {
  part_t released;
  released.hit = hit_test(x, y, &released.index);
  const part_t was = pressed;
  pressed = part_t();
  right_pressed = false;
  if (::GetCapture() == handle.get()) ::ReleaseCapture();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
  if (released != was) return;
  const int n = static_cast<int>(items.size());
  switch (released.hit) {
    case hit_item: {
      path_t copy = items[released.index]->get_path();
      if (is_ctrl_down()) {
        open_in_clone(copy);
        return;
      }
      auto target = std::make_shared<path_t>(std::move(copy));
      a_sync(1, false) << [this, target] {
        if (owner.viewer) owner.show_path(target.get(), 0, nullptr);
        else mw->open_filer_path_async(target.get());
      };
      return;
    }
    case hit_icon:
      if (is_ctrl_down()) open_in_clone(path);
      return;
    case hit_arrow:
    case hit_root_arrow: {
      const bool root = released.hit == hit_root_arrow;
      const RECT anchor = arrow_anchor(get_x(root ? -2 : released.index));
      const int next = root ? 0 : released.index + 1;
      auto select = std::make_shared<std::wstring>();
      const bool has_select = next < n;
      if (has_select) *select = items[next]->path_text;
      auto folder = std::make_shared<path_t>(root ? path_t() : items[released.index]->get_path());
      a_sync(1, false) << [this, anchor, folder, select, has_select] {
        popup->popup_async(anchor, *folder, has_select ? select->c_str() : nullptr);
      };
      return;
    }
    case hit_omitted: {
      const RECT anchor = arrow_anchor(get_x(-1));
      std::vector<path_t*> hidden;
      for (int i = n - std::max(1, drawable_item_size()) - 1; i >= 0; --i) hidden.push_back(&items[i]->get_path());
      popup->popup(&anchor, hidden.data(), static_cast<int>(hidden.size()), true);
      return;
    }
    case hit_space:
      begin_edit();
      return;
    default:
      return;
  }
}

void address_window_t::on_right_up(int x, int y) {
  part_t released;
  released.hit = hit_test(x, y, &released.index);
  if (released == pressed) {
    if (released.hit == hit_item) {
      path_t copy = items[released.index]->get_path();
      mw->show_item_context_menu(&copy, !owner.viewer);
    } else if (released.hit == hit_icon) {
      mw->show_item_context_menu(&path, !owner.viewer);
    }
  }
  pressed = part_t();
  right_pressed = false;
  if (::GetCapture() == handle.get()) ::ReleaseCapture();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void address_window_t::on_click(address_popup_t* from, path_t* chosen, int index) {
  if (from == popup.get()) {
    auto target = std::make_shared<path_t>(*chosen);
    a_sync(1, false) << [this, target] { open_here_async(target.get()); };
    return;
  }
  int target = -1;
  if (hist_list_forward) {
    target = hist_idx + 1 + index;
    nav_forward = true;
  } else if (hist_list_back) {
    target = hist_idx - index - 1;
    nav_back = true;
  }
  if (target >= 0 && target < static_cast<int>(history.size())) {
    a_sync(1, false) << [this, target] { show_entry_async(target, 0); };
    hist_idx = target;
    update_ui();
  }
  nav_forward = nav_back = hist_list_forward = hist_list_back = false;
}

}  // namespace g_t
