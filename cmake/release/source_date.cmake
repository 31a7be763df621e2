# vorla_source_date(<variable> <source dir>)
#
# The time stamped on every file of a release archive, in seconds since 1970:
# SOURCE_DATE_EPOCH when the environment sets it, otherwise the time of the
# commit being built. Archives of one commit thus carry the same dates whenever
# and wherever they are made, and so the same bytes.
function(vorla_source_date variable source_dir)
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(epoch STREQUAL "")
    execute_process(COMMAND git -C "${source_dir}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE result ERROR_QUIET)
    if(NOT result EQUAL 0)
      set(epoch "")
    endif()
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no date for the release files: ${source_dir} is not a git checkout; "
                        "set SOURCE_DATE_EPOCH (seconds since 1970)")
  endif()
  set(${variable} ${epoch} PARENT_SCOPE)
endfunction()

# vorla_stamp_files(<epoch> <root> <relative paths...>)
#
# Gives the files (and <root> itself) fixed permissions, rw-r--r-- for files and
# rwxr-xr-x for folders, and the modification time <epoch>: what an archiver
# records besides the bytes, whatever the umask and the clock of the build were.
function(vorla_stamp_files epoch root)
  set(paths "")
  foreach(relative IN LISTS ARGN)
    list(APPEND paths "${root}/${relative}")
  endforeach()
  file(CHMOD ${paths} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(CHMOD "${root}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                   WORLD_READ WORLD_EXECUTE)
  execute_process(COMMAND touch -d "@${epoch}" "${root}" ${paths} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot set the dates of the release files in ${root}")
  endif()
endfunction()
