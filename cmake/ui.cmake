# The Qt desktop program: vexling_platform (OS calls), vexling_ui (windows, dialogs and the
# controller) and the vexling executable.
find_package(Qt6 6.4 COMPONENTS Core Gui Widgets)
if(NOT Qt6_FOUND)
  message(WARNING "Qt 6 not found: the desktop program is not built")
  return()
endif()
set(CMAKE_AUTOMOC ON)

# Platform sources: files without a system suffix, the _null fallbacks, and the suffix of
# this system.
file(GLOB platform_all CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/platform/*.cpp")
list(FILTER platform_all EXCLUDE REGEX "/(sys_(paths|files)|private_files)_[a-z]+\\.cpp$")
set(VEXLING_PLATFORM_SOURCES)
foreach(src IN LISTS platform_all)
  get_filename_component(name "${src}" NAME_WE)
  if(name MATCHES "_(win|x11|posix|null)$")
    set(suffix "${CMAKE_MATCH_1}")
    if(suffix STREQUAL "null" OR (WIN32 AND suffix STREQUAL "win")
       OR (UNIX AND (suffix STREQUAL "x11" OR suffix STREQUAL "posix")))
      list(APPEND VEXLING_PLATFORM_SOURCES "${src}")
    endif()
  else()
    list(APPEND VEXLING_PLATFORM_SOURCES "${src}")
  endif()
endforeach()

add_library(vexling_platform STATIC ${VEXLING_PLATFORM_SOURCES})
target_link_libraries(vexling_platform PUBLIC vexling_core Qt6::Core Qt6::Gui)
include("${CMAKE_SOURCE_DIR}/cmake/secret.cmake")
if(UNIX AND NOT APPLE)
  find_package(X11 REQUIRED)
  pkg_check_modules(XCB_SHAPE REQUIRED IMPORTED_TARGET xcb xcb-shape)
  target_link_libraries(vexling_platform PRIVATE X11::X11 X11::Xtst X11::Xfixes PkgConfig::XCB_SHAPE)
endif()

file(GLOB VEXLING_UI_SOURCES CONFIGURE_DEPENDS
     "${CMAKE_SOURCE_DIR}/src/ui/*.cpp" "${CMAKE_SOURCE_DIR}/src/ui/*.h"
     "${CMAKE_SOURCE_DIR}/src/app/*.cpp" "${CMAKE_SOURCE_DIR}/src/app/*.h")
add_library(vexling_ui STATIC ${VEXLING_UI_SOURCES})
target_link_libraries(vexling_ui PUBLIC vexling_platform Qt6::Widgets)

if(EXISTS "${CMAKE_SOURCE_DIR}/src/main.cpp")
  add_executable(vexling WIN32 "${CMAKE_SOURCE_DIR}/src/main.cpp")
  target_link_libraries(vexling PRIVATE vexling_ui)
  # The pet pictures travel beside the executable.
  set(pictures "${CMAKE_SOURCE_DIR}/assets/抠图")
  if(EXISTS "${pictures}")
    add_custom_command(TARGET vexling POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E copy_directory "${pictures}"
                               "$<TARGET_FILE_DIR:vexling>/抠图")
    install(DIRECTORY "${pictures}" DESTINATION "${CMAKE_INSTALL_DATADIR}/vexling")
  endif()
  install(TARGETS vexling)
endif()
