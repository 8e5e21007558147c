// Construction of the file-list view. UI thread.
#include "panes/filelist/filelist_view.h"

namespace g_t {

filelist_view_t::filelist_view_t() : dx11_res(dx11_res_t::inst()) {}

}  // namespace g_t
