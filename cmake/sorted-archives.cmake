# Run by cpack after it has made the packages: the .tar.gz and .zip are made
# again with their members sorted by name, owned by root, dated by
# SOURCE_DATE_EPOCH and with the usual modes (0755 for programs and folders,
# 0644 otherwise), so that their bytes depend neither on the order in which
# the build machine's file system lists a folder nor on who built them with
# which umask.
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
      COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX --format=gnu
              --mtime=@$ENV{SOURCE_DATE_EPOCH} -cf - ${tops}
      COMMAND gzip -9n
      WORKING_DIRECTORY ${unpacked} OUTPUT_FILE ${package} COMMAND_ERROR_IS_FATAL ANY)
  else()
    # Python's zipfile writes the date alone, where libarchive would add the
    # files' access and change times. A .zip needs no folder entries.
    execute_process(COMMAND python3 -c [[
import os, sys, time, zipfile
folder, archive, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
members = sorted(os.path.relpath(os.path.join(top, name), folder).replace(os.sep, "/")
                 for top, _, names in os.walk(folder) for name in names)
with zipfile.ZipFile(archive, "w") as out:
    for member in members:
        info = zipfile.ZipInfo(member, time.gmtime(epoch)[:6])
        program = os.stat(os.path.join(folder, member)).st_mode & 0o100
        info.external_attr = (0o100755 if program else 0o100644) << 16
        with open(os.path.join(folder, member), "rb") as data:
            out.writestr(info, data.read(), zipfile.ZIP_DEFLATED, 9)
]] ${unpacked} ${package} $ENV{SOURCE_DATE_EPOCH} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE ${unpacked})
endforeach()
