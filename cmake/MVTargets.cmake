# Helpers that give every deliverable the same shape:
#   - a library is built once as objects, then packed as a static library
#     (target <name>, file lib<name>.a) and a shared library (target
#     <name>_shared, file lib<name>.so) with the same exported symbols;
#   - debug builds add a trailing "d" to every file name (libMV32d.so, cubeshowd);
#   - its internal headers are reached through the INTERFACE target <name>_internal,
#     which only the tests that call one of its stages link.

# mv_add_library(<name> SOURCES <files...> [LINK <targets...>] [SYSTEM_LIBS <libs...>])
function(mv_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;SYSTEM_LIBS" ${ARGN})
  add_library(${name}_objects OBJECT ${ARG_SOURCES})
  target_include_directories(${name}_objects
    PUBLIC ${PROJECT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${name}_objects PRIVATE MV_BUILDING_LIBRARY)
  # Include paths and definitions of what the library uses (objects link nothing).
  target_link_libraries(${name}_objects PRIVATE ${ARG_LINK} ${ARG_SYSTEM_LIBS})

  add_library(${name} STATIC $<TARGET_OBJECTS:${name}_objects>)
  add_library(${name}_shared SHARED $<TARGET_OBJECTS:${name}_objects>)
  foreach(t ${name} ${name}_shared)
    set_target_properties(${t} PROPERTIES OUTPUT_NAME ${name} DEBUG_POSTFIX d)
    target_include_directories(${t} PUBLIC ${PROJECT_SOURCE_DIR}/include)
  endforeach()
  foreach(dep ${ARG_LINK})
    target_link_libraries(${name} PUBLIC ${dep})
    target_link_libraries(${name}_shared PUBLIC ${dep}_shared)
  endforeach()
  if(ARG_SYSTEM_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_SYSTEM_LIBS})
    target_link_libraries(${name}_shared PUBLIC ${ARG_SYSTEM_LIBS})
  endif()
  # Internal headers of the library, for the tests that reach one of its stages.
  add_library(${name}_internal INTERFACE)
  target_include_directories(${name}_internal INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_internal INTERFACE ${name})
endfunction()

# mv_add_program(<name> SOURCES <files...> LINK <static library targets...>)
function(mv_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  set_target_properties(${name} PROPERTIES
    DEBUG_POSTFIX d
    RUNTIME_OUTPUT_DIRECTORY ${MV_BIN_DIR})
endfunction()

# mv_add_subdirectories([EXCEPT <names...>]): adds every subfolder of the current
# source folder that has a CMakeLists.txt, in name order (one per program, tool,
# layer or test group), but the ones named after EXCEPT.
function(mv_add_subdirectories)
  cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
  file(GLOB subdirs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT subdirs)
  foreach(sub ${subdirs})
    if(sub IN_LIST ARG_EXCEPT)
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${sub} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt)
      add_subdirectory(${sub})
    endif()
  endforeach()
endfunction()
