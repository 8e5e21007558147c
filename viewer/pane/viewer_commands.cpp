// The viewer pane's command dispatcher: page turns, zoom and fit, page modes, direction, options,
// sharpening, layouts, the real-path and bookmark commands. UI thread.
#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "core/base/defer_list.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "viewer/pane/viewer_texts.h"
#include "viewer/pane/viewer_window.h"

namespace g_t {

// Carries out the pane's commands. on_command takes an id and either acts at once or, for page
// turns, folder walks and address steps, starts an async operation. An option typically changes
// its check marks, writes the value into the shared settings under their lock, and then has the
// view refresh what depends on it. toggle_fit and choose_zoom call into each other, the first
// through the zoom slider's notification. release_resized drops the view's two spread_srv, so that
// an option such as zoom or direction does not leave pictures made under its old value.
void viewer_window_t::release_resized() {
  view->spread_srv[0].reset();
  view->spread_srv[1].reset();
}

// Flips between the image zoom levels and the window zoom levels. Each kind keeps its own index,
// so switching back returns to the level last used there.
void viewer_window_t::toggle_fit() {
  const int on = toggle_check(v_fit_for_window);
  if (toolbar_t::item_t* button = tool->get_tl_item(v_fit_for_window)) button->state = on;
  config_params_t::inst()->with_lock([on](config_params_t& c) { c.viewer_fit = on; });
  // The move notifies, so the strip sends the zoom command of the level, which runs through the
  // dispatcher before this returns.
  tool->zoom->set_size(on ? window_zoom_count : image_zoom_count);
  // The check must already be flipped here: the nested choose_zoom compares it with the kind of
  // level it receives, finds them equal and does not call toggle_fit again.
  tool->zoom->set_pos(on ? fit_zoom_index : zoom_index, true, true);
}

// Takes an id of either zoom range. The window zoom ids must lie above the image zoom ids, since
// one comparison with v_fit_zoom_25 tells the two kinds apart.
void viewer_window_t::choose_zoom(int id) {
  const bool window_zoom = id >= v_fit_zoom_25;
  // A level of the other kind switches the fit option first. That runs a nested choose_zoom for
  // the remembered level, so the checks, index and setting below must come after it to let the
  // chosen id win.
  if ((check_of(v_fit_for_window) == 1) != window_zoom) toggle_fit();
  for (int z = v_zoom_25; z <= v_zoom_800; ++z) set_check(z, 0);
  for (int z = v_fit_zoom_25; z <= v_fit_zoom_300; ++z) set_check(z, 0);
  set_check(id, 1);
  if (toolbar_t::item_t* button = tool->get_tl_item(v_fit_for_window)) button->state = window_zoom ? 1 : 0;
  // The ids of a range are consecutive, so the offset is the slider position: v_fit_zoom_25 + 3
  // gives 3, kept in fit_zoom_index while zoom_index stays as it was.
  const int index = window_zoom ? id - v_fit_zoom_25 : id - v_zoom_25;
  (window_zoom ? fit_zoom_index : zoom_index) = index;
  config_params_t::inst()->with_lock([&](config_params_t& c) {
    (window_zoom ? c.viewer_fit_zoom : c.viewer_zoom) = index;
  });
  // Moved with both flags false, unlike in toggle_fit, because the zoom command is already being
  // carried out here.
  tool->zoom->set_pos(index, false, false);
  view->update_is_next_div();
  release_resized();
  update_config_params();
}

// The three modes exclude each other, so all their checks are cleared before the chosen one is
// set.
void viewer_window_t::choose_page_mode(int id) {
  for (int m : {v_auto_page, v_one_page, v_two_pages}) set_check(m, 0);
  set_check(id, 1);
  // The stored numbers do not follow the order of the menu: auto is 2, one page 0 and two pages 1.
  const int stored = id == v_auto_page ? 2 : id == v_one_page ? 0 : 1;
  config_params_t::inst()->with_lock([stored](config_params_t& c) { c.viewer_page_mode = stored; });
  view->update_is_next_div();
  view->update_status_bar();
  update_config_params();
}

// Exactly one of the two directions stays checked. The checks change before the view is refreshed,
// so the refresh works with the new direction.
void viewer_window_t::choose_direction(int id) {
  set_check(v_left_to_right, 0);
  set_check(v_right_to_left, 0);
  set_check(id, 1);
  const int rtl = id == v_right_to_left ? 1 : 0;
  config_params_t::inst()->with_lock([rtl](config_params_t& c) { c.viewer_right_to_left = rtl; });
  release_resized();
  view->update_is_next_div();
  view->update_status_bar();
  update_config_params();
  ::InvalidateRect(view->hwnd(), nullptr, FALSE);
}

// The two strengths exclude each other, and both may be off. With strong active (2), choosing
// strong clears both checks, while choosing weak sets weak and clears strong.
void viewer_window_t::choose_sharpness(int id) {
  // Choosing the active strength again turns sharpening off.
  const int before = get_filter_sharp();
  if (id == v_sharp_weak) {
    set_check(v_sharp_weak, before == 1 ? 0 : 1);
    set_check(v_sharp_strong, 0);
  } else {
    set_check(v_sharp_weak, 0);
    set_check(v_sharp_strong, before == 2 ? 0 : 1);
  }
  // Read again after both checks are set, so that the stored value is the outcome and not the id
  // that was chosen.
  const int after = get_filter_sharp();
  config_params_t::inst()->with_lock([after](config_params_t& c) { c.viewer_filter_sharp = after; });
  update_config_params();
}

// Opens the place a page really comes from. v_real_path means the current page and v_real_path_2
// the one after it, the other half of a spread; an index outside the list does nothing.
void viewer_window_t::go_to_real_path(int id) {
  const int index = view->page + (id == v_real_path_2 ? 1 : 0);
  if (index < 0 || index >= static_cast<int>(view->items.size())) return;
  path_t page_path = view->items[static_cast<size_t>(index)]->path;
  const std::wstring unique = filesys_t::inst()->get_unique_path(&page_path);
  if (unique.empty()) return;
  // Held by a shared pointer that the operation captures, so the path stays alive after this
  // function has returned.
  auto target = std::make_shared<path_t>();
  if (!filesys_t::inst()->make_path(*target, unique.c_str())) return;
  pane_host_t* host = mw;
  a_sync(1, false) << [host, target] { host->open_viewer_path_async(target.get(), 0); };
}

// Goes to the bookmark numbered k from zero, counted in list order as update_bookmark numbers its
// rows. With bookmarks on pages 4, 9 and 20, k = 2 passes the first two and shows page 20. A k
// past the last bookmark changes nothing.
void viewer_window_t::go_to_bookmark(int k) {
  lock_t l(view->lock);
  for (size_t i = 0; i < view->items.size(); ++i) {
    if (!viewer_view_t::is_bookmark(view->items[i])) continue;
    if (k-- == 0) {
      view->set_page(static_cast<int>(i), false, false);
      return;
    }
  }
}

void viewer_window_t::on_command(int id) {
  // The pane refreshes after every command, whichever way it ends.
  defer_list_t refresh;
  refresh.add([this] {
    update_ui();
    ::InvalidateRect(view->hwnd(), nullptr, TRUE);
  });
  // A navigation runs as an async operation that records the options when it is done.
  auto navigate = [this](void (viewer_view_t::*turn)()) {
    // The lambda captures copies, not the locals by reference, since the operation may still run
    // when on_command has returned.
    viewer_window_t* pane = this;
    a_sync(1, false) << [pane, turn] {
      (pane->view.get()->*turn)();
      pane->update_config_params();
    };
  };
  // Right to left, "left" means forward: the direction is read when the operation runs.
  auto by_direction = [this](void (viewer_view_t::*rtl)(), void (viewer_view_t::*ltr)()) {
    viewer_window_t* pane = this;
    a_sync(1, false) << [pane, rtl, ltr] {
      (pane->view.get()->*(pane->tool->is_right_to_left() ? rtl : ltr))();
      pane->update_config_params();
    };
  };
  auto address = [this](void (address_window_t::*step)()) {
    viewer_window_t* pane = this;
    a_sync(1, false) << [pane, step] {
      (pane->address_window.get()->*step)();
      pane->update_config_params();
    };
  };
  // Both arguments are false. The walk is not automatic, so an earlier fruitless walk does not
  // block it and it may climb out of the opened path; and the page is left where opening the
  // folder put it.
  auto walk = [this](bool next) {
    viewer_window_t* pane = this;
    a_sync(1, false) << [pane, next] {
      if (next) pane->view->next_dir_async(false, false);
      else pane->view->prev_dir_async(false, false);
      pane->update_config_params();
    };
  };
  // Layouts come in pairs of an even number and the odd one after it: 0 and 1 filer, 2 and 3
  // viewer, 4 and 5 player.
  const int layout = mw->get_layout();
  auto switch_to = [&](int even) {
    // Keeps the odd or even half when changing modes: from 3, filer mode gives 1. Choosing the
    // mode already shown does nothing.
    if (layout != even && layout != even + 1) mw->change_layout(even + (layout & 1));
  };
  switch (id) {
    case v_filer_mode: switch_to(0); return;
    case v_viewer_mode: switch_to(2); return;
    case v_player_mode: switch_to(4); return;
    case v_fullscreen:
      // Both results are in the viewer pair, whatever mode was shown: 0 goes to 3, and 5 goes to
      // 2.
      mw->change_layout(layout & 1 ? 2 : 3);
      update_config_params();
      return;
    case v_left: by_direction(&viewer_view_t::to_next_async, &viewer_view_t::to_prev_async); return;
    case v_left_one: by_direction(&viewer_view_t::to_next_one_async, &viewer_view_t::to_prev_one_async); return;
    case v_right: by_direction(&viewer_view_t::to_prev_async, &viewer_view_t::to_next_async); return;
    case v_right_one: by_direction(&viewer_view_t::to_prev_one_async, &viewer_view_t::to_next_one_async); return;
    case v_next: navigate(&viewer_view_t::to_next_async); return;
    case v_prev: navigate(&viewer_view_t::to_prev_async); return;
    case v_next_one: navigate(&viewer_view_t::to_next_one_async); return;
    case v_prev_one: navigate(&viewer_view_t::to_prev_one_async); return;
    case v_left_div: navigate(&viewer_view_t::to_left_div_async); return;
    case v_right_div: navigate(&viewer_view_t::to_right_div_async); return;
    case v_next_div: navigate(&viewer_view_t::to_next_div_async); return;
    case v_prev_div: navigate(&viewer_view_t::to_prev_div_async); return;
    case v_next_dir: walk(true); return;
    case v_prev_dir: walk(false); return;
    case v_up: address(&address_window_t::up_async); return;
    case v_history_next: address(&address_window_t::next_async); return;
    case v_history_prev: address(&address_window_t::prev_async); return;
    // The jumps to either end are called directly, not as an async operation, and do not record
    // the options.
    case v_top: view->to_top(); return;
    case v_bottom: view->to_bottom(); return;
    // Right to left, the leftmost page is the last one, so the two ends trade places.
    case v_leftmost: tool->is_right_to_left() ? view->to_bottom() : view->to_top(); return;
    case v_rightmost: tool->is_right_to_left() ? view->to_top() : view->to_bottom(); return;
    case v_clear_bookmark: view->clear_bookmark(); return;
    case v_fit_for_window:
      toggle_fit();
      release_resized();
      view->update_is_next_div();
      update_config_params();
      return;
    case v_lupe:
      toggle_check(v_lupe);
      update_config_params();
      return;
    case v_auto_page: case v_one_page: case v_two_pages: choose_page_mode(id); return;
    case v_left_to_right: case v_right_to_left: choose_direction(id); return;
    case v_sharp_weak: case v_sharp_strong: choose_sharpness(id); return;
    case v_big_fit: {
      const int on = toggle_check(v_big_fit);
      config_params_t::inst()->with_lock([on](config_params_t& c) { c.viewer_big_fit = on; });
      release_resized();
      view->update_is_next_div();
      update_config_params();
      return;
    }
    case v_d_and_d: {
      const int on = toggle_check(v_d_and_d);
      config_params_t::inst()->with_lock([on](config_params_t& c) { c.viewer_d_and_d = on; });
      return;
    }
    case v_div_page: {
      const int on = check_of(v_div_page) == 0 ? 1 : 0;
      set_check(v_div_page, on);
      config_params_t::inst()->with_lock([on](config_params_t& c) { c.viewer_div_page = on; });
      // Switching the division on drops the spread pictures; switching it off has the view clear
      // its division instead.
      if (on) release_resized();
      else view->clear_div();
      update_config_params();
      ::InvalidateRect(view->hwnd(), nullptr, FALSE);
      return;
    }
    case v_cover_one_page: {
      const int on = toggle_check(v_cover_one_page);
      config_params_t::inst()->with_lock([on](config_params_t& c) { c.viewer_cover_one_page = on; });
      release_resized();
      view->update_is_next_div();
      view->update_status_bar();
      update_config_params();
      return;
    }
    case v_real_path: case v_real_path_2: go_to_real_path(id); return;
  }
  // Reached by ids that no case above took. Both ends of each range count, and an id outside them
  // all causes just the refresh.
  if (id >= v_zoom_25 && id <= v_zoom_800) choose_zoom(id);
  else if (id >= v_fit_zoom_25 && id <= v_fit_zoom_300) choose_zoom(id);
  else if (id >= v_bookmark_first && id <= v_bookmark_last) go_to_bookmark(id - v_bookmark_first);
}

}  // namespace g_t
