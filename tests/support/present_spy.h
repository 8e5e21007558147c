// Watching the views' presentation calls on the real DXGI objects while the Windows path is forced: each
// call of CreateSwapChain, MakeWindowAssociation, ResizeBuffers and Present, with its window, flags and
// result. UI thread of the test.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ui/device/present.h"

namespace g_t::test {

struct present_call_t {
  std::string call;
  HWND window;   // CreateSwapChain: the output window; MakeWindowAssociation: the window given
  UINT flags;    // MakeWindowAssociation's flags; the others: 0
  HRESULT result;
};

// While one lives, views made take the swap chain path and their calls are recorded; the path the
// program chose comes back with its end.
class present_spy_t {
 public:
  present_spy_t();
  ~present_spy_t();
  present_spy_t(const present_spy_t&) = delete;
  present_spy_t& operator=(const present_spy_t&) = delete;

  // The calls so far naming `window` (the ones on a swap chain: made for `window`), from the `first`th on.
  std::vector<present_call_t> calls_for(HWND window, size_t first = 0) const;
  // Whether a Present for `window` succeeded from its `first`th call on.
  bool presented_since(HWND window, size_t first) const;
  // "CreateSwapChain", "MakeWindowAssociation", ... in order, for `window`.
  std::vector<std::string> names_for(HWND window) const;
  // Checks that a view in `window` ran the whole Windows path: its swap chain made for the window itself
  // and DXGI kept off its messages at once, then at least one resize and one present, every call a success.
  void expect_whole_path(HWND window) const;

 private:
  present_path_t saved_;
};

}  // namespace g_t::test
