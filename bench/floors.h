// The floors that the programs' times are held against: what the bare
// file system costs for the same bytes, moved in the programs' own block
// size with one system call per block.
#pragma once

#include <cstdint>
#include <string>

namespace ftx {

inline constexpr int FLOOR_BLOCK_SIZE = 1024;

// Seconds to create `path` and write `bytes` bytes into it in blocks of
// FLOOR_BLOCK_SIZE, the closing included; the file is removed afterwards
// (not timed).  A negative time when the file cannot be written.
double write_floor(const std::string& path, int64_t bytes);

// Seconds to open `path` and read it to its end in blocks of
// FLOOR_BLOCK_SIZE, the closing included; negative when it cannot be read.
double read_floor(const std::string& path);

// Reads the file `path` once, untimed, so that a program and its floor
// both find it in memory.
void read_through(const std::string& path);

// The size of the file `path` in bytes, or -1.
int64_t file_size(const std::string& path);

}  // namespace ftx
