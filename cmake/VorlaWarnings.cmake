# Warnings on and clean, and floating point exactly as written: no fast-math and
# no contraction into fused multiply-adds, so every build does the same arithmetic.
add_library(vorla_options INTERFACE)
if(MSVC)
  target_compile_options(vorla_options INTERFACE /W4 /fp:precise)
else()
  target_compile_options(vorla_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -ffp-contract=off -fno-fast-math)
  if(NOT EMSCRIPTEN AND (CMAKE_SYSTEM_PROCESSOR MATCHES "i[3-6]86" OR CMAKE_SIZEOF_VOID_P EQUAL 4))
    # 32-bit x86: SSE2 arithmetic, never x87 extended precision.
    target_compile_options(vorla_options INTERFACE -msse2 -mfpmath=sse)
  endif()
endif()
