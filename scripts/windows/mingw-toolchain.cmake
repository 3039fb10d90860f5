# Cross build for 64-bit Windows with MinGW-w64 (posix thread model) against the libraries
# scripts/windows/build-deps installs. Pass the prefix it prints:
#   cmake -DCMAKE_TOOLCHAIN_FILE=scripts/windows/mingw-toolchain.cmake \
#         -DVEXLING_WINDOWS_PREFIX=<prefix> ...
# The programs need these DLLs beside them or on WINEPATH: the ones in <prefix>/bin (Qt, libcurl
# and the MinGW runtime: libstdc++-6, libgcc_s_seh-1, libwinpthread-1) and <prefix>/plugins.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-gcc-ranlib-posix CACHE FILEPATH "")

# try_compile projects read this file again: hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEXLING_WINDOWS_PREFIX)
if(NOT VEXLING_WINDOWS_PREFIX AND DEFINED ENV{VEXLING_WINDOWS_PREFIX})
  set(VEXLING_WINDOWS_PREFIX "$ENV{VEXLING_WINDOWS_PREFIX}")
endif()
if(NOT VEXLING_WINDOWS_PREFIX)
  message(FATAL_ERROR "Set VEXLING_WINDOWS_PREFIX to the folder scripts/windows/build-deps prints")
endif()
set(VEXLING_WINDOWS_PREFIX "${VEXLING_WINDOWS_PREFIX}" CACHE PATH "Cross-built libraries")

set(CMAKE_FIND_ROOT_PATH /usr/${_triple} "${VEXLING_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_PREFIX_PATH "${VEXLING_WINDOWS_PREFIX}")

# pkg-config sees only the cross-built libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${VEXLING_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# moc, rcc and uic come from the host's Qt of the same version.
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")

# Test programs (gtest_discover_tests, ctest, try_run) run under Wine with the DLLs found on
# WINEPATH, in the Wine prefix set when configuring, else a private one in the build tree.
if(DEFINED ENV{WINEPREFIX})
  set(_wineprefix "$ENV{WINEPREFIX}")
else()
  set(_wineprefix "${CMAKE_BINARY_DIR}/wine")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env "WINEPREFIX=${_wineprefix}"
    "WINEPATH=${VEXLING_WINDOWS_PREFIX}/bin" WINEDEBUG=-all /usr/lib/wine/wine64)
