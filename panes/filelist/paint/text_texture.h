// Texts drawn as textures: GDI renders them into page-file-backed regions on any thread (serialised by
// the program-wide lock); the UI thread turns a region into a Direct3D texture.
#pragma once
#include <windows.h>
#include <d3d11.h>

#include <cstdint>

#include "core/base/com_ptr.h"
#include "core/threads/memory_mapped_file.h"

namespace g_t {

// Renders texts white on black with one scratch bitmap and device context. The process-wide manager
// serves the UI thread; each display-name loader owns another. Built on the UI thread (it makes the
// sampler and blend state on the device); renders on any thread.
struct text_texture_mgr_t {
  static text_texture_mgr_t* inst();  // built on first use, destroyed at process exit
  text_texture_mgr_t();
  ~text_texture_mgr_t();
  text_texture_mgr_t(const text_texture_mgr_t&) = delete;
  text_texture_mgr_t& operator=(const text_texture_mgr_t&) = delete;

  // Draws `text` with `font` into a width x height box with the DrawText `format` flags and returns a
  // region of width x height pixels (rows top to bottom; blue, green, red, alpha 255). Empty when the
  // box is empty or rendering fails. `changed`, when given, tells whether DrawText altered the text
  // (an ellipsis, for instance). Any thread.
  mmf_resource_t create_mmf_resource_t(const wchar_t* text, HFONT font, int width, int height, UINT format,
                                       bool* changed = nullptr);
  // Makes the scratch bitmap at least width x height: kept when it is large enough, otherwise replaced
  // by one of exactly that size. False when no bitmap is there to draw on. Called with the lock held.
  bool resize_bitmap(int width, int height);

  int scratch_width = 0, scratch_height = 0;
  HDC dc = nullptr;                 // memory DC of the screen's format
  HBITMAP scratch_bitmap = nullptr;  // 32-bit top-down DIB section selected into dc
  uint8_t* scratch_pixels = nullptr;  // its rows, scratch_width x 4 bytes each
  com_ptr_t<ID3D11SamplerState> sampler_state;  // point sampling, black border: the painting code binds these
  com_ptr_t<ID3D11BlendState> blend_state;      // additive: white text over what is drawn
  uint32_t states_generation = 0;               // the device generation they were made on
  // Makes the two states again when the device was built again since they were made. UI thread.
  void renew_states();
  CRITICAL_SECTION* lock;

 private:
  void make_states();
  HGDIOBJ first_bitmap_ = nullptr;  // the DC's own bitmap, selected back before ours is deleted
};

// One text's texture, owned by the item or element that shows it. UI thread.
struct text_texture_t {
  text_texture_t() = default;
  ~text_texture_t();  // releases the region and the view
  text_texture_t(const text_texture_t&) = delete;
  text_texture_t& operator=(const text_texture_t&) = delete;

  // Renders the text with the process-wide manager, replacing the region and dropping the view.
  void create(const wchar_t* text, HFONT font, int width, int height, UINT format);
  // Makes the texture and its view from the region; nothing without a region or with an empty size.
  void create_srv();

  mmf_resource_t region;
  com_ptr_t<ID3D11ShaderResourceView> srv;
  bool truncated = false;  // drawing changed the text (an ellipsis replaced a part)
  int width = 0, height = 0;
};

}  // namespace g_t
