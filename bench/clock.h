// The clock of every measurement: monotonic, in seconds.
#pragma once

#include <time.h>

namespace ftx {

inline double monotonic_seconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace ftx
