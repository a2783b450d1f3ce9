# find_package(tolvamere CONFIG) loads this: the targets tolvamere::line_crossing
# and tolvamere::profile (which links the crossing).
include(${CMAKE_CURRENT_LIST_DIR}/tolvamere-targets.cmake)
