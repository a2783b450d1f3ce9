# Read by the windows preset after its toolchain file and before compiler
# detection: without the cross compiler or Wine, name the packages to install.
find_program(mingw_cxx ${CMAKE_CXX_COMPILER})
list(GET CMAKE_CROSSCOMPILING_EMULATOR -1 wine)
if(NOT mingw_cxx OR NOT EXISTS ${wine})
  message(FATAL_ERROR "The windows preset needs: apt-get install g++-mingw-w64-x86-64 wine64")
endif()
