# Helpers of the test suite: one executable per test source, its cases
# discovered by CTest.
find_package(GTest REQUIRED)
include(GoogleTest)

# Tests that open windows on the shared display (one of them full screen) run
# one at a time, so that no window covers another one's pixels. Tests on a
# private X server of their own (the programs' end-to-end tests) need no lock.
set(MV_SHARED_DISPLAY_TESTS test_gsub_display test_gsub_overlay test_gsub_window test_calib_window)

# mv_add_gtest(<source> LINK <targets...>): the test executable named after the
# source file, linked with the test framework and the given targets (a
# library's <name>_internal target for a test that reaches one of its stages).
function(mv_add_gtest src)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    MV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" MV_BIN_DIR="${MV_BIN_DIR}")
  set(display_lock)
  if(name IN_LIST MV_SHARED_DISPLAY_TESTS)
    set(display_lock RESOURCE_LOCK x_display)
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 ${display_lock})
endfunction()

# mv_add_test_group(LINK <targets...>): one test per test_*.cpp of the current
# source folder (a test group: tests/core, tests/gsub, ...), each linked with
# the given targets.
function(mv_add_test_group)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(src ${sources})
    mv_add_gtest(${src} LINK ${ARG_LINK})
  endforeach()
endfunction()

# Traced builds of the programs, for the end-to-end tests that must see what a
# program does inside (tests/support/harness/program_trace.h): the program's
# own sources and libraries with the trace hooks of tests/support/trace
# linked over frame capture, the main loop's key callback, the detections,
# pattern loads and pose estimates, and the calls that put the results on the
# screen.
set(MV_TRACED_BIN_DIR ${CMAKE_BINARY_DIR}/tests/traced)

# mv_add_traced_program(<program>): <program>_traced (debug builds: <program>_tracedd)
# in MV_TRACED_BIN_DIR, from the program target of that name.
function(mv_add_traced_program program)
  get_target_property(src_dir ${program} SOURCE_DIR)
  get_target_property(sources ${program} SOURCES)
  get_target_property(libs ${program} LINK_LIBRARIES)
  set(paths)
  foreach(src ${sources})
    if(IS_ABSOLUTE ${src})
      list(APPEND paths ${src})
    else()
      list(APPEND paths ${src_dir}/${src})
    endif()
  endforeach()
  set(name ${program}_traced)
  add_executable(${name} ${paths} $<TARGET_OBJECTS:mvprogramtrace>)
  # The hooks call on into what they wrap, the capture interface and the
  # multi-marker library too, which not every program links.
  target_link_libraries(${name} PRIVATE ${libs} MVmulti32 MVgsub32 MVvideo32 MV32)
  set(wrapped mvVideoGetImage mvgMainLoop mvDetectMarker mvGetTransMat mvGetTransMatCont
    mvDetectMarkerLite mvLoadPatt mvMultiGetTransMat mvgInit mvgSwapBuffers mvgDispImage
    mvgDispHalfImage mvgDrawSquare mvgDraw3dCamera glClear glLineWidth glTranslatef glScalef glRotatef
    glLightfv glMaterialfv glutSolidCube glutWireCube glutSolidSphere glutSolidCone
    glutSolidTorus)
  list(TRANSFORM wrapped PREPEND -Wl,--wrap=)
  target_link_options(${name} PRIVATE ${wrapped})
  set_target_properties(${name} PROPERTIES
    DEBUG_POSTFIX d
    RUNTIME_OUTPUT_DIRECTORY ${MV_TRACED_BIN_DIR})
endfunction()
