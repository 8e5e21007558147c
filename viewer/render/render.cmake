# Drawing a frame of the viewer: shared Direct3D objects, textures, resampling plans, the swap chain's
# size and a lost device; may include viewer/ and the layers below.
target_sources(velkin_viewer PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/viewer_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_dx11_res.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_render.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_textures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resample_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_size.cpp
)
