# What `cmake --install` puts under the prefix: the two programs, the core library with its
# public headers, a CMake package (`find_package(ormel)`, target `ormel::ormel`), `ormel.pc`
# and the licence.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The headers keep their include paths ("ormel/util.h", "easy_format/easy_format.h") under a
# folder of their own, so that the generic name easy_format takes no place in the prefix's include.
set(ormel_includedir ${CMAKE_INSTALL_INCLUDEDIR}/ormel)
set(ormel_cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/ormel)

install(TARGETS ormelgen ormelts)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(TARGETS ormel EXPORT ormel_targets INCLUDES DESTINATION ${ormel_includedir})

# Every header of the core library but those that only its own sources include.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/core/src/ DESTINATION ${ormel_includedir}
  FILES_MATCHING PATTERN "*.h"
  # the parser's working state, the recursion guard and the type rebuilding step of the
  # passes, naming inside the expansion, the line-breaking engine behind easy_format.h
  REGEX "/ormel/(parser_state|nesting|type_map|expand_names)\\.h$" EXCLUDE
  REGEX "/easy_format/format\\.h$" EXCLUDE)

install(EXPORT ormel_targets NAMESPACE ormel:: FILE ormel-targets.cmake
  DESTINATION ${ormel_cmakedir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ormel-config.cmake.in
  ${PROJECT_BINARY_DIR}/ormel-config.cmake INSTALL_DESTINATION ${ormel_cmakedir})
# Same minor version, as the SONAME says.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ormel-config-version.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ormel-config.cmake
              ${PROJECT_BINARY_DIR}/ormel-config-version.cmake
  DESTINATION ${ormel_cmakedir})

# The prefix is found from the file's own place, so the file stays right for whatever prefix
# `cmake --install --prefix` is given after configuration.
file(RELATIVE_PATH pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" pc_to_prefix ${pc_to_prefix})
configure_file(${CMAKE_CURRENT_LIST_DIR}/ormel.pc.in ${PROJECT_BINARY_DIR}/ormel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ormel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
