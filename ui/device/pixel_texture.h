// A still picture's texture for the shaders: the icons' and the file list's text textures. UI thread.
#pragma once
#include <windows.h>
#include <d3d11.h>

#include "core/base/com_ptr.h"

namespace g_t {

// An immutable R8G8B8A8 texture of `width` x `height` four-byte pixels (rows as given, no padding) and
// its shader resource view; a failure is fatal.
com_ptr_t<ID3D11ShaderResourceView> make_pixel_srv(const void* pixels, int width, int height);

}  // namespace g_t
