// The main window's two splitter bars: the left one reports the tree's width, the right one the
// playlist's. UI thread.
#pragma once
#include "ui/widgets/frame/splitter.h"

namespace g_t {

class main_window_t;

class v_splitter1_t : public v_splitter_t {
 public:
  explicit v_splitter1_t(main_window_t* mw);
};

class v_splitter2_t : public v_splitter_t {
 public:
  explicit v_splitter2_t(main_window_t* mw);
};

}  // namespace g_t
