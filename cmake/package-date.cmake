# Read by cpack before it makes each package: the packages' file times, and
# the RPM's build time, come from SOURCE_DATE_EPOCH, set here to the time of
# the commit being packaged unless the caller has set it.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_program(package_date_git git)
  if(package_date_git)
    execute_process(COMMAND ${package_date_git} log -1 --format=%ct
                    WORKING_DIRECTORY ${CPACK_TOLVAMERE_SOURCE_DIR}
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
    endif()
  endif()
endif()
