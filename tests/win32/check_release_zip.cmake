# Checks the Windows package (out/vorla-modules-<version>-win32.zip) as a user
# would meet it, unpacked with unzip into a folder whose path holds a space:
#  - it holds one folder with exactly the module DLLs, README.txt, LICENSE.txt,
#    modules.html and SHA256SUMS;
#  - sha256sum -c accepts SHA256SUMS, which names every DLL;
#  - the DLLs are the very files this build's tests ran;
#  - packing the same files again gives the same bytes (reproducible);
#  - README.txt names the version and every DLL, with CRLF line ends;
#  - modules.html embeds every picture of docs/modules.md and refers to no file;
#  - the substitute host, as a Windows program under wine, renders every
#    module's scenarios from the unpacked folder, and the outputs equal the
#    native build's as in the cross-platform comparison.
#
# cmake <the definitions of vorla_release_zip_definitions> -DARCHIVE=<zip> -DUNZIP=<unzip>
#       -DDOC=<docs/modules.md> -DWORK_DIR=<dir> -DNATIVE=<native vorla_scenarios>
#       -DWINDOWS=<vorla_scenarios.exe> -DWINE_RUN=<wine-run.sh> -DWINE_PREFIX=<prefix>
#       -P check_release_zip.cmake
cmake_minimum_required(VERSION 3.21)

set(problems "")
macro(problem text)
  string(APPEND problems "  ${text}\n")
endmacro()
macro(stop_if_problems)
  if(problems)
    message(FATAL_ERROR "Windows package check failed (${ARCHIVE}):\n${problems}")
  endif()
endmacro()

if(NOT EXISTS "${ARCHIVE}")
  message(FATAL_ERROR "no package at ${ARCHIVE}: cmake --build --preset win32 --target release_zip "
                      "makes it (scripts/build.sh and scripts/test.sh do)")
endif()

set(unpacked "${WORK_DIR}/unpacked release")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${unpacked}")
execute_process(COMMAND "${UNZIP}" -q "${ARCHIVE}" -d "${unpacked}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "unzip failed (${result}) on ${ARCHIVE}")
endif()

string(REPLACE "," ";" modules "${MODULES}")
set(name vorla-modules-${VERSION}-win32)
set(root "${unpacked}/${name}")
set(expected LICENSE.txt README.txt SHA256SUMS modules.html)
foreach(module IN LISTS modules)
  list(APPEND expected ${module}.dll)
endforeach()
list(TRANSFORM expected PREPEND "${name}/")
list(SORT expected)
file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${unpacked}" "${unpacked}/*")
list(SORT found)
if(NOT found STREQUAL expected)
  problem("contents [${found}], expected [${expected}]")
endif()
stop_if_problems()

# Checksums: as the README tells users to check them, and of every DLL.
execute_process(COMMAND sha256sum -c --strict SHA256SUMS WORKING_DIRECTORY "${root}"
                OUTPUT_VARIABLE verdict ERROR_VARIABLE verdict RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  problem("sha256sum -c SHA256SUMS failed:\n${verdict}")
endif()
file(STRINGS "${root}/SHA256SUMS" lines)
set(summed "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-f]+  " "" file "${line}")
  list(APPEND summed "${file}")
endforeach()
set(dlls ${modules})
list(TRANSFORM dlls APPEND .dll)
list(SORT dlls)
if(NOT summed STREQUAL dlls)
  problem("SHA256SUMS names [${summed}], expected [${dlls}]")
endif()

# The DLLs the tests ran, and the same package from the same files.
foreach(module IN LISTS modules)
  file(SHA256 "${root}/${module}.dll" packed)
  file(SHA256 "${PLUGIN_DIR}/${module}.dll" built)
  if(NOT packed STREQUAL built)
    problem("${module}.dll differs from the build's (an old package? rebuild the target release_zip)")
  endif()
endforeach()
set(STAGE_DIR "${WORK_DIR}/stage")
set(OUT_DIR "${WORK_DIR}/repacked")
include(${SOURCE_DIR}/cmake/release/make_zip.cmake)
file(SHA256 "${ARCHIVE}" first)
file(SHA256 "${OUT_DIR}/${name}.zip" second)
if(NOT first STREQUAL second)
  problem("packing the same files again gave other bytes (an old package, or packing is not reproducible)")
endif()

file(READ "${root}/README.txt" readme)
foreach(part "Vorla modules ${VERSION}" ${dlls} SHA256SUMS LICENSE.txt modules.html)
  string(FIND "${readme}" "${part}" at)
  if(at LESS 0)
    problem("README.txt does not mention ${part}")
  endif()
endforeach()
# Line ends, byte by byte (file(READ) as text drops a CR before an LF).
file(READ "${root}/README.txt" hex HEX)
string(REGEX MATCHALL "[0-9a-f][0-9a-f]" bytes "${hex}")
list(JOIN bytes "," bytes)
string(REGEX MATCHALL "0a" line_ends "${bytes}")
string(REGEX MATCHALL "0d,0a" crlf_ends "${bytes}")
list(LENGTH line_ends lines)
list(LENGTH crlf_ends crlf_lines)
if(lines EQUAL 0 OR NOT crlf_lines EQUAL lines)
  problem("README.txt: ${crlf_lines} of its ${lines} line ends are CRLF")
endif()

# The page: no reference to a file beside it, every picture of the source inside.
file(READ "${root}/modules.html" page)
string(REPLACE ";" " " page "${page}")  # a semicolon would split a match in two list items
string(REGEX MATCHALL "(src|href)=\"[^\"]*\"" references "${page}")
foreach(reference IN LISTS references)
  if(NOT reference MATCHES "=\"(data:|#|https?:)")
    string(SUBSTRING "${reference}" 0 100 shown)
    problem("modules.html refers to a file: ${shown}")
  endif()
endforeach()
file(READ "${DOC}" source)
string(REGEX MATCHALL "!\\[[^\\[\n]*\\]\\(" pictures "${source}")
string(REGEX MATCHALL "<img [^>]*src=\"data:image/png" embedded "${page}")
list(LENGTH pictures wanted)
list(LENGTH embedded got)
if(wanted EQUAL 0 OR NOT got EQUAL wanted)
  problem("modules.html embeds ${got} pictures, docs/modules.md shows ${wanted}")
endif()
foreach(module IN LISTS modules)
  if(NOT page MATCHES "<h2 id=\"${module}[^>]*>${module}:")
    problem("modules.html has no section on ${module}")
  endif()
endforeach()
stop_if_problems()

# The modules from the unpacked folder, driven by the substitute host under wine.
execute_process(COMMAND "${WINE_RUN}" "${WINE_PREFIX}" "${WINDOWS}" run "${WORK_DIR}/package" "Z:${root}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the scenarios through the unpacked DLLs failed under wine (${result})")
endif()
execute_process(COMMAND "${NATIVE}" run "${WORK_DIR}/native" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the native scenario run failed (${result})")
endif()
execute_process(COMMAND "${NATIVE}" compare "${WORK_DIR}/native" "${WORK_DIR}/package" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the unpacked DLLs' outputs disagree with the native build's")
endif()
message(STATUS "${ARCHIVE}: contents, checksums, reproducibility, README, page and the unpacked DLLs under wine all good")
