// Blocks read ahead: a second thread reads the next blocks of one ordinary
// file while the program works on the ones it has.
//
// The thread reads blocks in turn from where the file's position stood
// when the reading ahead started, and stops at the first read that gives
// the end of the file or a failure.  The program takes the blocks in
// order, each with the result its own read would have given.  Reading an
// ordinary file changes nothing that anyone can see, so reading it early
// is the same as reading it on time.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

#include "model/platform.h"
#include "model/waiter.h"

namespace ftx {

class read_ahead {
 public:
  static constexpr int SLOT_COUNT = 64;
  static constexpr size_t SLOT_SIZE = 1024;

  read_ahead() = default;
  ~read_ahead();
  read_ahead(const read_ahead&) = delete;
  read_ahead& operator=(const read_ahead&) = delete;

  // Starts reading `handle` on `sys` ahead of the program; `owner` names
  // the stream.  Nothing may be read ahead already.
  void start(platform& sys, int handle, const void* owner);

  // The owner of the file read ahead, or nullptr.
  const void* owner() const { return owner_; }

  // Takes the next block: copies its bytes to `buffer` (room for
  // SLOT_SIZE) and gives their count, 0 at the end of the file, or the
  // failure of its read (a negated errno value).
  long next(char* buffer);

  // Ends the reading ahead; the blocks not taken are dropped and the
  // file's position is wherever the thread left it.
  void stop();

 private:
  struct slot {
    long result;
    char data[SLOT_SIZE];
  };

  void run();

  slot slots_[SLOT_COUNT];
  platform* sys_ = nullptr;
  int handle_ = -1;
  const void* owner_ = nullptr;
  // Blocks read and blocks taken since the start.
  std::atomic<unsigned> read_{0};
  std::atomic<unsigned> taken_{0};
  std::atomic<bool> stopping_{false};
  // The thread waits for free slots, the program for blocks.
  waiter reader_wait_;
  waiter program_wait_;
  std::thread thread_;
};

}  // namespace ftx
