# Fails when PROGRAM names libcurl among its load-time imports: the library is loaded on the
# first request, so that a missing DLL only disables the cloud. The program's Qt import is
# required too, so that an unreadable import table cannot pass.
execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE table RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed: ${rc}")
endif()
if(NOT table MATCHES "DLL Name: Qt6Core\\.dll")
  message(FATAL_ERROR "no import table read from ${PROGRAM}")
endif()
string(REGEX MATCH "DLL Name: libcurl[^\n]*" curl "${table}")
if(curl)
  message(FATAL_ERROR "${PROGRAM} imports libcurl at load time (${curl})")
endif()
