// One text's texture: rendered through the process-wide manager and made into a Direct3D texture. UI thread.
#include "panes/filelist/paint/text_texture.h"

#include "core/base/trace.h"
#include "ui/device/pixel_texture.h"

namespace g_t {

text_texture_t::~text_texture_t() { region.release(); }

void text_texture_t::create(const wchar_t* text, HFONT font, int width, int height, UINT format) {
  this->width = width;
  this->height = height;
  region.release();
  srv.reset();
  region = text_texture_mgr_t::inst()->create_mmf_resource_t(text, font, width, height, format, &truncated);
}

void text_texture_t::create_srv() {
  TRACE_ENTER();
  if (!region.entry || width < 1 || height < 1) return;
  mmf_resource_t::mapper_t mapper(&region);
  if (!mapper.view) return;  // the pixels cannot be reached now: no texture rather than an empty one
  // GDI's bytes as they are: blue lands in red, which white and grey text do not show.
  srv = make_pixel_srv(mapper.view, width, height);
}

}  // namespace g_t
