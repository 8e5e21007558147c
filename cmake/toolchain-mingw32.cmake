# Cross toolchain for the deliverables: 32-bit Windows programs from Debian's mingw-w64, posix thread
# model (so that std::thread, std::mutex and std::future exist).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VELKIN_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-common.cmake)
