# Unity builds. A unity file compiles a set of sources as one, so their headers and the templates
# they instantiate are compiled once: about half the time of the files one by one. The app and the
# server are grouped by area (the folder a file is in), so a file that uses another area without
# including it fails to build instead of being covered by a neighbour in its batch. Tests are batched.
option(TENVALO_UNITY "Compile the sources in unity files" ON)

# Puts every source of `target` under `base_dir` in the unity group of its folder. Generated files
# and files directly in `base_dir` without a folder of their own are grouped as `target`.
function(tenvalo_unity_by_area target base_dir)
  if(NOT TENVALO_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(src ${sources})
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE abs)
    cmake_path(IS_PREFIX base_dir "${abs}" NORMALIZE inside)
    set(group ${target})
    if(inside)
      cmake_path(RELATIVE_PATH abs BASE_DIRECTORY ${base_dir} OUTPUT_VARIABLE rel)
      cmake_path(GET rel PARENT_PATH dir)
      if(NOT dir STREQUAL "")
        string(REPLACE "/" "_" group "${target}_${dir}")
      endif()
    endif()
    set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# Batches the sources of `target`, eight to a unity file.
function(tenvalo_unity_batches target)
  if(TENVALO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()
