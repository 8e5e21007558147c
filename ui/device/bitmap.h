// PNG images from the program's resources (type 50) and from memory, as Direct2D bitmaps with an optional
// grey copy, or as GDI bitmaps. UI thread.
#pragma once
#include <windows.h>
#include <d2d1_1.h>

#include <cstdint>

#include "core/base/handles.h"

namespace g_t {

// Loads PNG resource `id` of type 50 from the program's own module; see the overload below.
int load_bitmap(ID2D1RenderTarget* rt, int id, ID2D1Bitmap** bitmap, ID2D1Bitmap** grayout);
// Decodes an image in memory into `*bitmap` (a new reference) and, when `grayout` is not null, its grey
// copy into `*grayout`. Returns the image's height in pixels.
int load_bitmap(ID2D1RenderTarget* rt, void* data, int size, ID2D1Bitmap** bitmap, ID2D1Bitmap** grayout);

// Decodes PNG resource `id` of type 50 into a top-down 32-bit DIB section of premultiplied BGRA pixels (as
// GdiAlphaBlend takes them with AC_SRC_ALPHA); `size` gets its width and height.
bitmap_handle_t load_dib(int id, SIZE* size);

// Turns premultiplied BGRA pixels into the dark-grey silhouette of the grey copies: blue, green and red
// become (alpha * 63) >> 8, alpha stays. `stride` is in bytes.
void gray_out_pixels(uint8_t* pixels, int width, int height, int stride);

}  // namespace g_t
