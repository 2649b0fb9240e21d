# Installation of the module for host teams: the shared library with its
# versioned SONAME, the exported headers in a folder of their own, a CMake
# package (find_package(zel_login) gives zel_login::zel_login) and a pkg-config
# file. Stand-ins and test controls are not installed; of the platform headers
# only the two that the exported records include go with the module.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZEL_LOGIN_INSTALL_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/zel_login)
set(ZEL_LOGIN_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zel_login)

install(TARGETS zel_login
  EXPORT zel_login_targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${ZEL_LOGIN_INSTALL_INCLUDE_DIR})
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/
  DESTINATION ${ZEL_LOGIN_INSTALL_INCLUDE_DIR}
  FILES_MATCHING PATTERN "*.h")
install(FILES ${CMAKE_SOURCE_DIR}/platform/zel_utils/include/zel_utils/secure_string.h
  DESTINATION ${ZEL_LOGIN_INSTALL_INCLUDE_DIR}/zel_utils)
install(FILES ${CMAKE_SOURCE_DIR}/platform/trelisc/include/trelisc/securec.h
  DESTINATION ${ZEL_LOGIN_INSTALL_INCLUDE_DIR}/trelisc)

install(EXPORT zel_login_targets
  NAMESPACE zel_login::
  FILE zel_loginTargets.cmake
  DESTINATION ${ZEL_LOGIN_INSTALL_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/zel_loginConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/zel_loginConfig.cmake
  INSTALL_DESTINATION ${ZEL_LOGIN_INSTALL_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/zel_loginConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zel_loginConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/zel_loginConfigVersion.cmake
  DESTINATION ${ZEL_LOGIN_INSTALL_CMAKE_DIR})

# The pkg-config file finds its prefix from where it lies, so an install under
# any --prefix (or a copied tree) stays usable.
file(RELATIVE_PATH ZEL_LOGIN_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/zel_login.pc.in ${CMAKE_CURRENT_BINARY_DIR}/zel_login.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zel_login.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
