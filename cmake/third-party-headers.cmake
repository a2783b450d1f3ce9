# CLI11 and nlohmann/json, both header-only, as the INTERFACE target
# third_party_headers. Debian puts them in /usr/include, beside the C library's
# own headers, which a MinGW build must never see: the build gets a folder of
# its own that links to these two alone.
find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
find_path(NLOHMANN_JSON_INCLUDE_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT CLI11_INCLUDE_DIR OR NOT NLOHMANN_JSON_INCLUDE_DIR)
  message(FATAL_ERROR "tolvamere-profile needs: apt-get install libcli11-dev nlohmann-json3-dev")
endif()
set(third_party_include ${PROJECT_BINARY_DIR}/third-party/include)
file(MAKE_DIRECTORY ${third_party_include})
file(CREATE_LINK ${CLI11_INCLUDE_DIR}/CLI ${third_party_include}/CLI SYMBOLIC)
file(CREATE_LINK ${NLOHMANN_JSON_INCLUDE_DIR}/nlohmann ${third_party_include}/nlohmann SYMBOLIC)
add_library(third_party_headers INTERFACE)
# Their own warnings are not ours to fix: included as system headers.
target_include_directories(third_party_headers SYSTEM INTERFACE ${third_party_include})
