// The fuzzer's bytes as a readable stream that can tell its position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A read-only stream over `data`. An empty input is /dev/null, since a memory
// stream cannot be empty.
inline std::FILE* open_fuzz_input(const uint8_t* data, std::size_t size) {
  if (size == 0) {
    return std::fopen("/dev/null", "rb");
  }
  // fmemopen does not write through a read-only stream.
  return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}
