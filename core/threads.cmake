# Threads of the application core: the thread pool, parallel for and parallel sort, work sequences and
# worker threads, page-file-backed sections, and the "runtime error" box for escaped exceptions.
add_library(velkin_threads STATIC
  runtime/memory_mapped_file.cpp
  runtime/natural_compare.cpp
  runtime/para.cpp
  runtime/runtime_error_box.cpp
  runtime/sort.cpp
  runtime/thread_pool.cpp
  runtime/work_mgr.cpp
  runtime/worker_thread.cpp
)
target_link_libraries(velkin_threads PUBLIC velkin_base shlwapi ole32 comctl32)
