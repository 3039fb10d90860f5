# The secret store of vexling_platform: the Secret Service (libsecret) on Linux, DPAPI
# (crypt32) on Windows. Include after vexling_platform is defined.
if(NOT TARGET vexling_platform)
  return()
endif()
include_guard(GLOBAL)
if(WIN32)
  target_link_libraries(vexling_platform PRIVATE crypt32)
elseif(UNIX)
  pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET GLOBAL libsecret-1)
  target_link_libraries(vexling_platform PRIVATE PkgConfig::LIBSECRET)
endif()
