# Makes the Wine prefix PREFIX with the display scaling DPI (LogPixels), once; a prefix made
# earlier with the same DPI is kept (making one takes about 12 s).
#   cmake -DWINE=<wine64> -DWINESERVER=<wineserver> -DPREFIX=<folder> -DDPI=<n> -P make_prefix.cmake
set(stamp "${PREFIX}/vexling-dpi-${DPI}")
if(EXISTS "${stamp}")
  return()
endif()
file(REMOVE_RECURSE "${PREFIX}")
set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} "-all")
execute_process(COMMAND "${WINE}" wineboot -i RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "wineboot -i failed (${rc})")
endif()
execute_process(COMMAND "${WINE}" reg add "HKCU\\Control Panel\\Desktop" /v LogPixels
                        /t REG_DWORD /d ${DPI} /f
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "reg add LogPixels failed (${rc})")
endif()
# A crashing test ends at once instead of waiting in Wine's debugger.
execute_process(COMMAND "${WINE}" reg delete
                        "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug" /v Debugger /f
                OUTPUT_QUIET ERROR_QUIET)
# The registry is on disk once the server has ended.
execute_process(COMMAND "${WINESERVER}" -w)
file(WRITE "${stamp}" "${DPI}\n")
