# Read by the web preset after its toolchain file and before compiler
# detection: without Emscripten, Chromium, Node or npm, name what to install.
find_program(web_node node)
find_program(web_npm npm)
if(NOT EMSCRIPTEN OR NOT EXISTS /usr/bin/chromium OR NOT EXISTS /usr/include/nlohmann/json.hpp
   OR NOT web_node OR NOT web_npm)
  message(FATAL_ERROR "The web preset needs: apt-get install --no-install-recommends emscripten chromium nlohmann-json3-dev (and Node 20 or newer with npm)")
endif()
