# Shader bytecode for the resource scripts. velkin_shader(<source> <id> <profile> [SET <set>]) lists one
# HLSL source (entry point "main") in a set of shaders (default "velkin": the main program's);
# velkin_shader_script(<var> [SET <set>] [IDS <header>]) compiles every source of the set at build time
# and names in <var> a generated resource script that embeds each bytecode as resource type 50 under its
# id, taken from <header> (default resource_ids.h). Each program with shaders of its own numbering (the
# overlay's 202 and 203 are not the main program's) gets a set of its own; the set's build target is
# <set>_shaders and its bytecode folder is <set>_shader_dir in the caller's scope.
# The compiler is tools/shader_compiler: a 64-bit Windows console program calling D3DCompile, built with
# the 64-bit cross compiler for the x86 build too and run under wine64 (there is no 32-bit Wine and no
# fxc here), so both builds embed the same bytes. Nothing generated is kept in the source tree.
find_program(VELKIN_HOST_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++ REQUIRED)
find_program(VELKIN_WINESERVER64 NAMES wineserver64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VELKIN_WINESERVER64 NAMES wineserver REQUIRED)
if(NOT VELKIN_WINE64)
  message(FATAL_ERROR "wine64 is needed to compile the shaders (tools/setup_host.sh installs it)")
endif()
# tools/build.sh points the x86 and x64 builds at one prefix, so it is booted once.
set(VELKIN_SHADER_PREFIX ${CMAKE_BINARY_DIR}/shader_prefix CACHE PATH "Wine prefix of the shader compiler")

function(velkin_shader source id profile)
  cmake_parse_arguments(S "" "SET" "" ${ARGN})
  if(NOT S_SET)
    set(S_SET velkin)
  endif()
  set_property(GLOBAL APPEND PROPERTY VELKIN_SHADERS_${S_SET} "${source}|${id}|${profile}")
endfunction()

# The compiler itself, built once for every set by the target velkin_shader_compiler.
function(velkin_shader_compiler_rule)
  if(TARGET velkin_shader_compiler)
    return()
  endif()
  set(tool_src ${PROJECT_SOURCE_DIR}/tools/shader_compiler/shader_compiler.cpp)
  set(tool ${CMAKE_BINARY_DIR}/host_tools/shader_compiler.exe)
  add_custom_command(
    OUTPUT ${tool}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host_tools
    COMMAND ${VELKIN_HOST_CXX} -O2 -Wall -Wextra -municode -static -DUNICODE -D_UNICODE
            -D_WIN32_WINNT=0x0A00 -o ${tool} ${tool_src} -ld3dcompiler_47
    DEPENDS ${tool_src}
    COMMENT "Building the 64-bit shader compiler"
    VERBATIM)
  add_custom_target(velkin_shader_compiler DEPENDS ${tool})
endfunction()

function(velkin_shader_script var)
  cmake_parse_arguments(S "" "SET;IDS" "" ${ARGN})
  if(NOT S_SET)
    set(S_SET velkin)
  endif()
  if(NOT S_IDS)
    set(S_IDS resource_ids.h)
  endif()
  velkin_shader_compiler_rule()
  set(tool ${CMAKE_BINARY_DIR}/host_tools/shader_compiler.exe)
  set(script ${PROJECT_SOURCE_DIR}/tools/shader_compiler/compile_shaders.sh)

  if(S_SET STREQUAL "velkin")
    set(stem shaders)
  else()
    set(stem ${S_SET}_shaders)
  endif()
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${stem})
  get_property(shaders GLOBAL PROPERTY VELKIN_SHADERS_${S_SET})
  set(args)
  set(sources)
  set(outputs)
  set(rc "// Generated from the velkin_shader lines of set ${S_SET} in resources/CMakeLists.txt.\n#include \"${S_IDS}\"\n")
  foreach(entry IN LISTS shaders)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 source)
    list(GET fields 1 id)
    list(GET fields 2 profile)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(name ${source} NAME_WE)
    list(APPEND args ${source} ${profile} ${out_dir}/${name}.cso)
    list(APPEND sources ${source})
    list(APPEND outputs ${out_dir}/${name}.cso)
    string(APPEND rc "${id} UNKNOWN_TYPE \"${name}.cso\"\n")
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${script} ${VELKIN_WINE64} ${VELKIN_WINESERVER64} ${VELKIN_SHADER_PREFIX} ${tool} ${args}
    DEPENDS ${tool} ${script} ${sources}
    COMMENT "Compiling the shaders of set ${S_SET} under wine64"
    VERBATIM)
  add_custom_target(${S_SET}_shaders DEPENDS ${outputs})
  add_dependencies(${S_SET}_shaders velkin_shader_compiler)

  set(rc_file ${CMAKE_CURRENT_BINARY_DIR}/${stem}.rc)
  file(CONFIGURE OUTPUT ${rc_file} CONTENT "${rc}" @ONLY)
  set_source_files_properties(${rc_file} PROPERTIES OBJECT_DEPENDS "${outputs}")
  set(${var} ${rc_file} PARENT_SCOPE)
  set(${S_SET}_shader_dir ${out_dir} PARENT_SCOPE)
endfunction()
