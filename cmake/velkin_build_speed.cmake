# What keeps builds short: a compiler cache outside the build folder, and units that compile several
# source files at once.

# The cache (ccache, installed by tools/setup_host.sh; its folder is the user's, outside every clone)
# keeps objects across clones and build folders of this machine: paths below the source folder are
# hashed relative to it and the build folder's name is left out, so a fresh clone finds what an earlier
# build made. Its depend mode takes the included files from the compiler's dependency output instead of
# running the preprocessor once more on every miss.
find_program(VELKIN_CCACHE ccache)
if(VELKIN_CCACHE)
  set(velkin_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_DEPEND=1 CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime ${VELKIN_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${velkin_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${velkin_launcher})
endif()

# Units of several source files: the headers every file of a target includes (the platform's, the
# standard library's, the project's own) are parsed once per batch instead of once per file, which is
# most of a unit's compile time here. Each batch is a generated file that includes its sources by their
# path relative to it, so its text is the same in every clone (with the build folder in the clone) and
# the cache finds it.
option(VELKIN_UNITY "Compile each target's sources in batches" ON)
set(VELKIN_UNITY_BATCH 8 CACHE STRING "Source files per batch")
if(VELKIN_UNITY)
  # A batch is long: without this the compiler stops tracking columns part-way and drops the
  # misleading-indentation warning for the rest of it.
  add_compile_options(-flarge-source-files)
endif()
# Files compiled alone: their file-local names (functions, constants, using-directives) would meet a
# neighbour's of the same name in a batch, where an overload of the other file could be chosen silently;
# or their platform headers must come first or in an order of their own (evr_ids.cpp: initguid.h;
# fake_endpoint.cpp: the audio headers' pixel format before DirectShow's).
# A file with options of its own (COMPILE_OPTIONS...) or the source property SKIP_UNITY_BUILD_INCLUSION is
# compiled alone too. tools/unity_check.py (a test) finds names that meet in batches.
set(VELKIN_UNITY_ALONE
  ch_div/config/config_pain_audio_auto_input_mute.cpp
  core/clients/sandbox_requests.cpp
  dsp/iir/eq_stage_designs.cpp dsp/iir/eq_stage_kernels.cpp dsp/fir/fir_fft.cpp dsp/fir/fir_kernels.cpp
  dsp/iir/xover_stage.cpp dsp/iir/xover_stage_kernels.cpp
  filesys/search/everything_t.cpp filesys/search/everything_window.cpp filesys/paths/format_path.cpp
  filesys/paths/make_path.cpp filesys/paths/path_split.cpp filesys/playlist/playlist_paths.cpp
  navigation/tree_model.cpp navigation/tree_openers.cpp
  panes/filelist/pane/filelist_context_menu.cpp panes/filelist/view/filelist_merges.cpp
  panes/filelist/view/filelist_navigation.cpp panes/filelist/paint/filelist_paint_icon.cpp
  panes/filelist/pane/filelist_tool_window.cpp panes/filelist/pane/filelist_window_menus.cpp
  panes/filelist/loaders/load_disp_name_thread.cpp
  playback/player/evr_ids.cpp playback/player/session_audio.cpp
  playback/player/wasapi/renderer_connection.cpp playback/renderer/render_thread.cpp
  playback/renderer/render_write.cpp
  player/view/player_open.cpp player/view/player_play.cpp player/pane/player_tool_window.cpp
  player/pane/player_window_menus.cpp
  settings/profiles/ch_div_config.cpp settings/profiles/ch_div_config_edit.cpp
  settings/profiles/ch_div_config_enabling.cpp settings/profiles/ch_div_config_params.cpp
  settings/profiles/config_pain_ch_div_profile_text_editor.cpp settings/general/config_pain_dpi.cpp
  settings/general/config_pain_transparent.cpp
  tests/ch_div/config_window_test.cpp tests/ch_div/engine_loops_test.cpp tests/ch_div/engine_rules_test.cpp
  tests/core/clients/sandbox_client_test.cpp tests/core/clients/sandbox_retry_test.cpp
  tests/core/worker_thread_test.cpp
  tests/dsp/eq_stage_test.cpp tests/dsp/fir_crossover_test.cpp tests/dsp/fir_pipeline_test.cpp
  tests/dsp/pipeline_test.cpp tests/dsp/profile_response_test.cpp tests/dsp/transform_test.cpp
  tests/dsp/xover_stage_test.cpp
  tests/filesys/resolve_test.cpp
  tests/helpers/plugin_host_pictures_test.cpp
  tests/navigation/tree_changes_test.cpp tests/navigation/tree_layout_test.cpp
  tests/panes/eco_timer_test.cpp tests/panes/quad_batch_test.cpp
  tests/playback/fake_endpoint.cpp
  tests/ui/scrollbar_test.cpp tests/ui/trackbar_test.cpp
  tools/bench/bench_profile.cpp tools/bench/dsp_bench.cpp tools/bench/dsp_bench_pipeline.cpp
  tools/fuzz/target_everything_list.cpp tools/fuzz/target_lang.cpp tools/fuzz/target_plugin_host.cpp
  tools/fuzz/target_settings.cpp tools/fuzz/target_store_files.cpp tools/fuzz/target_zip_helper_link.cpp
  ui/dnd/drop_target_files.cpp ui/dnd/virtual_data_object.cpp)

function(velkin_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    velkin_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Batches one target's sources (see above). A batch includes its sources by their path relative to the
# batch, so no include folder has to be added before a target's own (some targets shadow headers).
function(velkin_unify target)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(bin ${target} BINARY_DIR)
  get_target_property(sources ${target} SOURCES)
  set(batch)
  set(batches)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$" OR src MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${dir})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
    if(rel MATCHES "^\\.\\." OR rel IN_LIST VELKIN_UNITY_ALONE)
      continue()
    endif()
    set(alone OFF)
    foreach(prop SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS)
      get_source_file_property(value ${abs} DIRECTORY ${dir} ${prop})
      if(value)
        set(alone ON)
      endif()
    endforeach()
    if(alone)
      continue()
    endif()
    list(APPEND batch ${rel})
    list(LENGTH batch n)
    if(n EQUAL VELKIN_UNITY_BATCH)
      string(REPLACE ";" "|" joined "${batch}")
      list(APPEND batches "${joined}")
      set(batch)
    endif()
  endforeach()
  if(batch)
    string(REPLACE ";" "|" joined "${batch}")
    list(APPEND batches "${joined}")
  endif()
  set(index 0)
  set(units)
  foreach(joined IN LISTS batches)
    string(REPLACE "|" ";" files "${joined}")
    # Static objects of separate units are constructed in reverse link order here, those of one unit in
    # text order: listing the batch backwards keeps the order the files' static objects (test
    # registrations among them, hence the order tests run in) had before batching.
    list(REVERSE files)
    set(text "// Generated by cmake/velkin_build_speed.cmake: one compile of these sources of ${target}.\n")
    foreach(rel IN LISTS files)
      file(RELATIVE_PATH from_unit ${bin}/velkin_unity ${PROJECT_SOURCE_DIR}/${rel})
      string(APPEND text "#include \"${from_unit}\"\n")
      # The file is compiled through the batch only (in every target of this folder that lists it).
      set_source_files_properties(${PROJECT_SOURCE_DIR}/${rel} DIRECTORY ${dir} PROPERTIES HEADER_FILE_ONLY ON)
    endforeach()
    set(unit ${bin}/velkin_unity/${target}_${index}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "${text}")
    list(APPEND units ${unit})
    math(EXPR index "${index} + 1")
  endforeach()
  if(units)
    target_sources(${target} PRIVATE ${units})
  endif()
endfunction()

# Called once every target exists (end of the top CMakeLists.txt): batches for every target of the
# project (not the test framework's own).
function(velkin_speed_up_targets)
  if(NOT VELKIN_UNITY)
    return()
  endif()
  velkin_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(dir ${t} SOURCE_DIR)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       AND dir MATCHES "^${PROJECT_SOURCE_DIR}(/|$)")
      velkin_unify(${t})
    endif()
  endforeach()
endfunction()
