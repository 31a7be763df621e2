# Cross build for 32-bit Windows with the mingw-w64 i686 toolchain.
#
# The POSIX-threads variant of the compiler is preferred: its C++ library has
# std::mutex, which GoogleTest needs; linked statically, a module DLL still
# imports nothing but system DLLs (tests/win32 checks that).
# Test programs run under wine (tests/CMakeLists.txt sets the emulator), so
# ctest works on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VORLA_MINGW_PREFIX i686-w64-mingw32)
foreach(variant -posix "")
  find_program(VORLA_MINGW_CC NAMES ${VORLA_MINGW_PREFIX}-gcc${variant})
  find_program(VORLA_MINGW_CXX NAMES ${VORLA_MINGW_PREFIX}-g++${variant})
  if(VORLA_MINGW_CC AND VORLA_MINGW_CXX)
    break()
  endif()
endforeach()
if(NOT VORLA_MINGW_CC OR NOT VORLA_MINGW_CXX)
  message(FATAL_ERROR "the ${VORLA_MINGW_PREFIX} compilers were not found "
                      "(scripts/install-deps.sh win32 installs them)")
endif()
set(CMAKE_C_COMPILER ${VORLA_MINGW_CC})
set(CMAKE_CXX_COMPILER ${VORLA_MINGW_CXX})
set(CMAKE_RC_COMPILER ${VORLA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VORLA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every target, third-party code included, computes with SSE2 rather than x87
# extended precision (cmake/VorlaWarnings.cmake says the same for our targets).
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
# Programs and libraries carry the compiler's runtime inside: they need nothing
# beyond the system DLLs of Windows (and of wine).
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endforeach()
