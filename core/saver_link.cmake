# The main program's link to the saver process: dirty flags, the save thread, the pipe and its child.
add_library(velkin_saver_link STATIC
  clients/saver_blobs.cpp
  clients/saver_link.cpp
  clients/saver_pipe.cpp
)
target_link_libraries(velkin_saver_link PUBLIC velkin_base)
