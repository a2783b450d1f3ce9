# Windows only: the version resource built into a program, and the per-user
# installer (.msi) that wixl builds from packaging/windows/tolvamere.wxs.

set(windows_packaging ${PROJECT_SOURCE_DIR}/packaging/windows)
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)

# The time the installer's file and summary carry: SOURCE_DATE_EPOCH when it
# is set, else the time of the commit being built, so that two builds of one
# commit give the same package. Outside a git checkout, the build's own time.
set(msi_date "$ENV{SOURCE_DATE_EPOCH}")
if(msi_date STREQUAL "")
  find_program(GIT git)
  if(GIT)
    execute_process(COMMAND ${GIT} log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE msi_date OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_status ERROR_QUIET)
    if(NOT git_status EQUAL 0 OR NOT msi_date MATCHES "^[0-9]+$")
      set(msi_date "")
    endif()
  endif()
endif()

# Writes to `output` the resource source of a program of version `version`
# (up to three numbers): its icon and version details.
function(tolvamere_version_resource output version)
  string(REPLACE "." ";" numbers "${version}.0.0")
  list(GET numbers 0 major)
  list(GET numbers 1 minor)
  list(GET numbers 2 patch)
  set(icon ${windows_packaging}/tolvamere.ico)
  set(description ${PROJECT_DESCRIPTION})
  configure_file(${windows_packaging}/tolvamere.rc.in ${output} @ONLY)
endfunction()

# Builds `output`, the installer of the executable targets `program` (the
# calculator) and `tool` (tolvamere-profile) as version `version`, through the
# target `target`, which is in the default build.
function(tolvamere_msi target output program tool version)
  set(stage ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(wxs ${windows_packaging}/tolvamere.wxs)
  set(icon ${windows_packaging}/tolvamere.ico)
  # Product and package codes are name-based UUIDs of the version: the same
  # for every build of one version, and new with each version, as a major
  # upgrade needs. wixl takes the product code from the source but draws a
  # random package code, so msibuild writes it afterwards.
  set(upgrade_code CA76B94A-280C-4667-A905-A97D9879EA8F)
  string(UUID product_code NAMESPACE ${upgrade_code} NAME "product ${version}" TYPE SHA1 UPPER)
  string(UUID package_code NAMESPACE ${upgrade_code} NAME "package ${version}" TYPE SHA1 UPPER)
  # The cabinet keeps the file's time and the summary information the time
  # of the build; both become msi_date, when there is one.
  # strip writes the time of its run into the program's header unless
  # SOURCE_DATE_EPOCH names one.
  set(strip ${CMAKE_STRIP})
  set(set_file_time "")
  set(set_summary_time "")
  if(NOT msi_date STREQUAL "")
    set(strip ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${msi_date} ${CMAKE_STRIP})
    set(set_file_time COMMAND touch --no-create --date=@${msi_date} tolvamere.exe
                                 tolvamere-profile.exe)
    set(set_summary_time COMMAND python3 ${PROJECT_SOURCE_DIR}/cmake/msi-summary-time.py
                                 partial.msi ${msi_date})
  endif()
  # wixl finds its files by paths relative to where it runs: it runs in a
  # folder of its own that holds them.
  file(MAKE_DIRECTORY ${stage})
  add_custom_command(OUTPUT ${output}
    COMMAND ${strip} -o tolvamere.exe $<TARGET_FILE:${program}>
    COMMAND ${strip} -o tolvamere-profile.exe $<TARGET_FILE:${tool}>
    ${set_file_time}
    COMMAND ${CMAKE_COMMAND} -E copy ${icon} tolvamere.ico
    COMMAND ${WIXL} --arch x64 -D Version=${version} -D ProductCode=${product_code}
            -D Program=tolvamere.exe -D Tool=tolvamere-profile.exe -D Icon=tolvamere.ico
            -o partial.msi ${wxs}
    COMMAND ${MSIBUILD} partial.msi -s "tolvamere ${version}" Ostrevane "x64;1033"
            "{${package_code}}"
    COMMAND python3 ${PROJECT_SOURCE_DIR}/cmake/msi-user-path.py partial.msi Tool
    ${set_summary_time}
    COMMAND ${CMAKE_COMMAND} -E rename partial.msi ${output}
    DEPENDS ${program} ${tool} ${wxs} ${icon} ${PROJECT_SOURCE_DIR}/cmake/msi-user-path.py
    WORKING_DIRECTORY ${stage}
    COMMENT "Building the installer ${output}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
  # For the tests: the package, and the programs as they are packaged.
  set_target_properties(${target} PROPERTIES package ${output} program ${stage}/tolvamere.exe
                        tool ${stage}/tolvamere-profile.exe)
endfunction()
