# The graphics device and drawing helpers, DPI, shared fonts, off-screen buffers, the language table,
# key names, icon and still-picture textures and the rows' shell item icons.
add_library(velkin_ui_device STATIC
  device/back_dc.cpp
  device/bitmap.cpp
  device/dpi.cpp
  device/device_loss.cpp
  device/draw.cpp
  device/dx11.cpp
  device/font.cpp
  device/icon.cpp
  device/item_icon.cpp
  device/key.cpp
  device/language.cpp
  device/pixel_texture.cpp
  device/present.cpp
  device/ui_settings.cpp
)
target_link_libraries(velkin_ui_device PUBLIC velkin_base velkin_async d3d11 dxgi d2d1 dwrite windowscodecs ole32 uuid)
