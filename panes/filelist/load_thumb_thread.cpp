// The file-list view's thumbnail loader threads and the view's count of them. The body runs on its own
// thread; the rest on the UI thread.
#include "panes/filelist/load_thumb_thread.h"

#include "core/settings/config_params.h"

namespace g_t {

filelist_view_t::load_thumb_thread_t::load_thumb_thread_t(filelist_view_t* view) : worker_thread_t(0), view(view) {
  ::SetThreadPriority(handle.get(), THREAD_PRIORITY_BELOW_NORMAL);
  ::ResumeThread(handle.get());
}

filelist_view_t::load_thumb_thread_t::~load_thumb_thread_t() { wait(); }

void filelist_view_t::load_thumb_thread_t::main() {
  while (running) {
    busy = false;
    ::WaitForSingleObject(event_.get(), INFINITE);  // wait() signals it until the thread has ended
  }
}

void filelist_view_t::update_threads_size() {
  const size_t wanted = static_cast<size_t>(config_params_t::inst()->filelist_threads_size);
  // Surplus threads, the last ones, are stopped and freed on the pool, so the UI thread never waits.
  while (load_thumb_threads.size() > wanted) {
    load_thumb_threads.back()->release();
    load_thumb_threads.pop_back();
  }
  while (load_thumb_threads.size() < wanted) load_thumb_threads.push_back(new load_thumb_thread_t(this));
}

void filelist_view_t::stop_thumb_threads() {
  for (load_thumb_thread_t* thread : load_thumb_threads) delete thread;
  load_thumb_threads.clear();
}

}  // namespace g_t
