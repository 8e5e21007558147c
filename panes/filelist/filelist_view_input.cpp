// The file-list view's input: mouse, keys, focus and in-place rename. UI thread.
#include "panes/filelist/filelist_view.h"

namespace g_t {

bool filelist_view_t::on_input_message(UINT, WPARAM, LPARAM, LRESULT*) { return false; }

}  // namespace g_t
