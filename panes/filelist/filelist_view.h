// The file-list view: its share of the process's Direct3D objects and, in its pane, the window that shows
// one listing. For now the window keeps the path it is given and fills itself; items, loaders, painting
// and input grow here later. UI thread.
#pragma once
#include <windows.h>
#include <d3d11.h>

#include <functional>

#include "core/base/com_ptr.h"
#include "filesys/path_t.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/window.h"

namespace g_t {

class filelist_view_t : public toolkit_window_t {
 public:
  // The Direct3D objects every file-list view of the process draws its textured quads with: built by the
  // first view and kept to the end of the process. UI thread (the device is single-threaded).
  struct dx11_res_t {
    static constexpr UINT vertex_bytes = 24;  // x, y, z; u, v, texture slot
    static constexpr UINT vertices_per_quad = 6;
    static constexpr UINT quads_per_batch = 16;

    static const dx11_res_t& inst();
    dx11_res_t();  // each step fatal when it fails

    com_ptr_t<ID3D11VertexShader> vertex_shader;
    com_ptr_t<ID3D11InputLayout> input_layout;
    com_ptr_t<ID3D11PixelShader> pixel_shader;
    com_ptr_t<ID3D11SamplerState> sampler;
    com_ptr_t<ID3D11BlendState> blend_state;
    com_ptr_t<ID3D11Buffer> vertex_buffer[1];  // one batch of quads, rewritten per batch
  };
  class quad_batch_t;

  filelist_view_t();

  // Makes the view's window, a hidden child of `parent`, for main window `mw`.
  void create(pane_host_t* mw, HWND parent);
  // Shows the folder `shown`; the view keeps the path. Raises failed_t or cancel_t on failure.
  void set_path_async(path_t shown, bool unused);
  // Back to the empty state (the main window becomes a spare).
  void reset();
  // Nothing shown yet: no path text and no items.
  bool is_empty() const { return path.path.size() == 0 && !has_listing; }
  void update_config_params();
  bool is_accept_click_shortcut(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  dx11_res_t dx11_res;  // counted references to the shared objects
  pane_host_t* mw = nullptr;
  path_t path;               // the folder shown
  bool has_listing = false;  // stands for the items until the view lists them
  int mode = 0;              // 0 icons
  int thumb_size = 96;
  int thumb_count = -1;      // -1: not set
  // Told of every path the view shows (the pane's address bar follows it).
  std::function<void(const path_t&)> on_path;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace g_t
