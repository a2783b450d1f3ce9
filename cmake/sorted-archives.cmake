# Run by cpack after it has made the packages: the .tar.gz and .zip are made
# again with their members sorted by name, owned by root and dated by
# SOURCE_DATE_EPOCH, so that their bytes do not depend on the order in which
# the build machine's file system lists a folder, nor on who built them.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.(tar\\.gz|zip)$")
    continue()
  endif()
  set(unpacked ${package}.members)
  file(REMOVE_RECURSE ${unpacked})
  file(MAKE_DIRECTORY ${unpacked})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${package}
                  WORKING_DIRECTORY ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB tops RELATIVE ${unpacked} ${unpacked}/*)
  if(package MATCHES "\\.tar\\.gz$")
    # gzip -n leaves out the archive's own name and time.
    execute_process(
      COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner --format=gnu
              --mtime=@$ENV{SOURCE_DATE_EPOCH} -cf - ${tops}
      COMMAND gzip -9n
      WORKING_DIRECTORY ${unpacked} OUTPUT_FILE ${package} COMMAND_ERROR_IS_FATAL ANY)
  else()
    # A .zip needs no folder entries; its files go in in sorted order.
    file(GLOB_RECURSE members RELATIVE ${unpacked} LIST_DIRECTORIES false ${unpacked}/*)
    list(SORT members)
    string(TIMESTAMP date "%Y-%m-%d %H:%M:%S UTC" UTC)
    file(REMOVE ${package})
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${package} --format=zip "--mtime=${date}"
                            -- ${members}
                    WORKING_DIRECTORY ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE ${unpacked})
endforeach()
