# What `cmake --install` puts under the prefix:
#   include/MV/                          the public headers
#   lib/                                 every library, static and shared, and pkgconfig/*.pc
#   lib/cmake/MarkerVision/              the package for find_package(MarkerVision)
#   bin/                                 the programs (added by mv_add_program)
#   share/MarkerVision/Data/             the data the programs open as "Data/...", with the
#                                        printable sheets; run the programs from share/MarkerVision
include(CMakePackageConfigHelpers)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/MV DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/bin/Data DESTINATION ${MV_INSTALL_DATADIR})

set(MV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/MarkerVision)
install(EXPORT MarkerVisionTargets NAMESPACE MarkerVision:: DESTINATION ${MV_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/MarkerVisionConfig.cmake.in
  ${CMAKE_BINARY_DIR}/MarkerVisionConfig.cmake INSTALL_DESTINATION ${MV_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/MarkerVisionConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/MarkerVisionConfig.cmake
  ${CMAKE_BINARY_DIR}/MarkerVisionConfigVersion.cmake DESTINATION ${MV_CMAKE_DIR})
