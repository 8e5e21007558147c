// What the folder tree asks of the file system: its items made from paths and listings, and path texts
// compared as the tree compares them. The thread that calls them (UI or pool thread); none takes the
// program-wide lock, and the listings wait for pool threads that do.
#pragma once
#include <string>
#include <vector>

#include "navigation/tree_view.h"

namespace g_t {

// Whole path texts, ignoring case.
bool same_path_text(const wchar_t* a, const wchar_t* b);
// A new desktop item (one reference); its path is the empty text's.
tree_view_t::item_t* make_root_item();
// A new item below `parent` made from a path text; null when no path can be made from it.
tree_view_t::item_t* make_item(const wchar_t* text, tree_view_t::item_t* parent);
// The child folders of `folder` as new items below `parent` (not yet linked into it); false when
// the folder cannot be listed.
bool list_child_folders(path_t* folder, tree_view_t::item_t* parent, std::vector<tree_view_t::item_t*>& out);
// Rewrites the path texts of a playlist entry and its playlist descendants to their nodes' full paths.
void update_pl_paths(tree_view_t::item_t* item);

}  // namespace g_t
