// The file-list view's thumbnail loader threads. So far only their number is kept (it follows
// `filelist_threads_size`); each sleeps until it is woken or stopped, and the thumbnail work grows here
// later. The body runs on its own thread; construction and stopping on the UI thread.
#pragma once
#include "core/threads/worker_thread.h"
#include "panes/filelist/filelist_view.h"

namespace g_t {

struct filelist_view_t::load_thumb_thread_t : worker_thread_t {
  explicit load_thumb_thread_t(filelist_view_t* view);
  ~load_thumb_thread_t() override;
  void main() override;

  filelist_view_t* view;
};

}  // namespace g_t
