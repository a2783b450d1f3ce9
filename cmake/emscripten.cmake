# The web preset's toolchain: Debian's Emscripten. Where it is not installed,
# nothing is set here and cmake/web-tools.cmake names the packages to install.
set(emscripten_toolchain /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(EXISTS ${emscripten_toolchain})
  include(${emscripten_toolchain})
endif()
