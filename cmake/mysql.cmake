# The MySQL mirror's client library (MariaDB Connector/C). Without it the mirror builds as
# "unavailable": VEXLING_WITH_MYSQL becomes OFF for build_config.h and nothing is linked.
# Sets VEXLING_MARIADB_TARGET when found.

if(VEXLING_WITH_MYSQL)
  pkg_check_modules(MARIADB QUIET IMPORTED_TARGET libmariadb)
  if(MARIADB_FOUND)
    set(VEXLING_MARIADB_TARGET PkgConfig::MARIADB)
  else()
    # Systems without pkg-config files (Windows installs of Connector/C).
    find_path(MARIADB_INCLUDE_DIR mysql.h PATH_SUFFIXES mariadb)
    find_library(MARIADB_LIBRARY NAMES mariadb libmariadb)
    if(MARIADB_INCLUDE_DIR AND MARIADB_LIBRARY)
      add_library(vexling_mariadb INTERFACE)
      target_include_directories(vexling_mariadb INTERFACE "${MARIADB_INCLUDE_DIR}")
      target_link_libraries(vexling_mariadb INTERFACE "${MARIADB_LIBRARY}")
      set(VEXLING_MARIADB_TARGET vexling_mariadb)
    endif()
  endif()
  if(NOT VEXLING_MARIADB_TARGET)
    message(STATUS "MariaDB Connector/C not found: the MySQL mirror stays unavailable")
    set(VEXLING_WITH_MYSQL OFF)
  endif()
endif()
