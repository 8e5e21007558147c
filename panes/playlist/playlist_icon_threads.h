// The playlist view's three icon loader threads: the fast one finds shared system image-list indices by
// kind and extension, the icons one loads this window's own icons of folders, ".exe", ".lnk" and ".ico"
// items, the overlay one asks the shell for overlay indices. Each sleeps on its own wake event, walks
// the rows outward from the view's start row in small batches chosen under the view's lock (then the
// file system's), loads with no lock held and stores under both locks. Made and destroyed on the UI
// thread; the loop runs on the thread itself.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/base/handles.h"
#include "panes/playlist/playlist_view.h"

namespace g_t {

// Called before each load of the fast thread ("fast", size 0) and each icon load of the icons thread
// ("icons", the size asked for), on that thread; false makes that load find nothing. Tests watch, fail
// or hold loads up here.
extern std::function<bool(const char* thread, pl_item_t* node, int size)> playlist_icon_load_hook;

#define VELKIN_PLAYLIST_ICON_THREAD(name)                            \
  class playlist_view_t::name {                                      \
   public:                                                           \
    explicit name(playlist_view_t* view);                            \
    virtual ~name();                                                 \
    name(const name&) = delete;                                      \
    name& operator=(const name&) = delete;                           \
    void wake() { ::SetEvent(event_.get()); }                        \
    bool has_ended() const;                                          \
                                                                     \
    playlist_view_t* view;                                           \
    handle_t handle;                                                 \
    handle_t event_;                                                 \
    unsigned id = 0;                                                 \
    std::atomic<uint8_t> running{1};                                 \
    std::atomic<uint8_t> cancel{0};                                  \
                                                                     \
    static unsigned __stdcall proc(void* self);                      \
    void main();                                                     \
  };

VELKIN_PLAYLIST_ICON_THREAD(load_icons_fast_thread_t)
VELKIN_PLAYLIST_ICON_THREAD(load_icons_thread_t)
VELKIN_PLAYLIST_ICON_THREAD(load_icons_overlay_thread_t)

#undef VELKIN_PLAYLIST_ICON_THREAD

}  // namespace g_t
