# Runtime basics every program of the system links: application name, program and per-user folders,
# per-thread record and trace stack, fatal checks and "error.log", the program-wide critical section.
add_library(velkin_base STATIC
  runtime/app_name.cpp
  runtime/cs.cpp
  runtime/heap_block.cpp
  runtime/idlist.cpp
  runtime/path_wstring.cpp
  runtime/prog.cpp
  runtime/thread_record.cpp
  runtime/trace.cpp
)
target_include_directories(velkin_base PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velkin_base PUBLIC kernel32 user32 gdi32 shell32 ole32)
