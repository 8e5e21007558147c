set(CMAKE_C_COMPILER ${VELKIN_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELKIN_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELKIN_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VELKIN_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# ctest runs the test programs under Wine's 64-bit loader (the 32-bit one needs a kernel that runs 32-bit
# code), each in the Wine session it was given (tools/wine_test.sh).
find_program(VELKIN_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VELKIN_WINE64 NAMES wine64)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine_test.sh ${VELKIN_WINE64})
