# Read by the windows preset after its toolchain file and before compiler
# detection: without the cross compiler, Wine or the installer tools, name the
# packages to install.
find_program(mingw_cxx ${CMAKE_CXX_COMPILER})
list(GET CMAKE_CROSSCOMPILING_EMULATOR -1 wine)
find_program(wixl_found wixl)
find_program(msibuild_found msibuild)
find_program(wrestool_found wrestool)
if(NOT mingw_cxx OR NOT EXISTS ${wine} OR NOT wixl_found OR NOT msibuild_found OR NOT wrestool_found)
  message(FATAL_ERROR
          "The windows preset needs: apt-get install g++-mingw-w64-x86-64 wine64 wixl msitools icoutils")
endif()
