# Helpers that give every deliverable the same shape:
#   - a library is built once as objects, then packed as a static library
#     (target <name>, file lib<name>.a) and a shared library (target
#     <name>_shared, file lib<name>.so) with the same exported symbols;
#   - debug builds add a trailing "d" to every file name (libMV32d.so, cubeshowd);
#   - its internal headers are reached through the INTERFACE target <name>_internal,
#     which only the tests that call one of its stages link;
#   - both are installed with a pkg-config file (<lowercase name>.pc; PKG_PRIVATE
#     names the pkg-config modules a static link needs), and exported as MarkerVision::<name> (the shared one)
#     and MarkerVision::<name>_static, the shared one versioned from the project
#     (libMV32.so.0 -> libMV32.so.0.1).

# mv_write_pkgconfig(<library> <suffix> <link flag> <MV libraries it links> <private modules>)
function(mv_write_pkgconfig name suffix link_flag links private)
  set(requires)
  foreach(dep ${links})
    string(TOLOWER ${dep} dep_pc)
    list(APPEND requires ${dep_pc}${suffix})
  endforeach()
  list(JOIN requires " " requires)
  list(JOIN private " " requires_private)
  string(TOLOWER ${name} pc_name)
  set(pc ${CMAKE_BINARY_DIR}/pkgconfig/${pc_name}${suffix}.pc)
  # The prefix is found from the file's own place, so that `cmake --install
  # --prefix` may put it anywhere.
  set(up "..")
  string(REPLACE "/" ";" libdir_parts "${CMAKE_INSTALL_LIBDIR}")
  foreach(part ${libdir_parts})
    string(APPEND up "/..")
  endforeach()
  file(GENERATE OUTPUT ${pc} CONTENT "prefix=\${pcfiledir}/${up}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}

Name: ${name}${suffix}
Description: MarkerVision library ${name}
Version: ${PROJECT_VERSION}
Requires: ${requires}
Requires.private: ${requires_private}
Cflags: -I\${includedir}
Libs: -L\${libdir} ${link_flag}
Libs.private: -lstdc++ -lm
")
  install(FILES ${pc} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# mv_add_library(<name> SOURCES <files...> [LINK <MV libraries...>]
#                [SYSTEM_LIBS <libs...>] [EMBED <platform layers...>])
# EMBED names static platform layers whose objects are packed into the library
# (both forms), so that an installed library needs nothing of the build tree;
# their own system libraries (EMBED_LIBS) follow a static link.
function(mv_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;SYSTEM_LIBS;EMBED;EMBED_LIBS;PKG_PRIVATE" ${ARGN})
  add_library(${name}_objects OBJECT ${ARG_SOURCES})
  target_include_directories(${name}_objects
    PUBLIC ${PROJECT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${name}_objects PRIVATE MV_BUILDING_LIBRARY)
  # Include paths and definitions of what the library uses (objects link nothing).
  target_link_libraries(${name}_objects PRIVATE ${ARG_LINK} ${ARG_SYSTEM_LIBS} ${ARG_EMBED})

  set(objects $<TARGET_OBJECTS:${name}_objects>)
  foreach(layer ${ARG_EMBED})
    list(APPEND objects $<TARGET_OBJECTS:${layer}>)
  endforeach()
  add_library(${name} STATIC ${objects})
  add_library(${name}_shared SHARED ${objects})
  foreach(t ${name} ${name}_shared)
    set_target_properties(${t} PROPERTIES OUTPUT_NAME ${name} DEBUG_POSTFIX d)
    target_include_directories(${t} PUBLIC
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:include>)
  endforeach()
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${name}_static)
  set_target_properties(${name}_shared PROPERTIES EXPORT_NAME ${name}
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  foreach(dep ${ARG_LINK})
    target_link_libraries(${name} PUBLIC ${dep})
    target_link_libraries(${name}_shared PUBLIC ${dep}_shared)
  endforeach()
  if(ARG_SYSTEM_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_SYSTEM_LIBS})
    target_link_libraries(${name}_shared PUBLIC ${ARG_SYSTEM_LIBS})
  endif()
  if(ARG_EMBED_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_EMBED_LIBS})
    target_link_libraries(${name}_shared PRIVATE ${ARG_EMBED_LIBS})
  endif()
  install(TARGETS ${name} ${name}_shared EXPORT MarkerVisionTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  # Internal headers of the library, for the tests that reach one of its stages.
  add_library(${name}_internal INTERFACE)
  target_include_directories(${name}_internal INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_internal INTERFACE ${name})

  # pkg-config files: <name>.pc links the shared library, <name>-static.pc the
  # static one; the libraries it is linked with are required modules, and the
  # system libraries a static link needs come with --static.
  mv_write_pkgconfig(${name} "" "-l$<TARGET_FILE_BASE_NAME:${name}>" "${ARG_LINK}" "${ARG_PKG_PRIVATE}")
  mv_write_pkgconfig(${name} "-static" "-l:$<TARGET_FILE_NAME:${name}>" "${ARG_LINK}" "${ARG_PKG_PRIVATE}")
endfunction()

# mv_add_program(<name> SOURCES <files...> LINK <static library targets...>)
function(mv_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  set_target_properties(${name} PROPERTIES
    DEBUG_POSTFIX d
    RUNTIME_OUTPUT_DIRECTORY ${MV_BIN_DIR})
  install(TARGETS ${name} RUNTIME DESTINATION ${MV_INSTALL_PROGRAMDIR})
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
