# find_package(tolvamere CONFIG) loads this: the target tolvamere::line_crossing.
include(${CMAKE_CURRENT_LIST_DIR}/tolvamere-targets.cmake)
