# Runs the scenarios natively and as a Windows program under wine, then compares
# the two runs. Outputs go to native/ and win32/ in the working directory.
#
# cmake -DNATIVE=<native vorla_scenarios> -DWINDOWS=<vorla_scenarios.exe>
#       -DWINE_RUN=<scripts/wine-run.sh> -DWINE_PREFIX=<prefix> -P compare_platforms.cmake
cmake_minimum_required(VERSION 3.20)

if(NOT EXISTS "${NATIVE}")
  message(FATAL_ERROR "no native scenario program at ${NATIVE}: build the native preset first "
                      "(scripts/test.sh builds both)")
endif()

file(REMOVE_RECURSE native win32)
execute_process(COMMAND "${NATIVE}" run native RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the native scenario run failed (${result})")
endif()
execute_process(COMMAND "${WINE_RUN}" "${WINE_PREFIX}" "${WINDOWS}" run win32 RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the Windows scenario run failed (${result})")
endif()
execute_process(COMMAND "${NATIVE}" compare native win32 RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Windows and native outputs disagree")
endif()
