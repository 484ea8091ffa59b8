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

#include <cstddef>

#include "model/block_queue.h"
#include "model/platform.h"
#include "model/thread_calls.h"

namespace ftx {

class read_ahead {
 public:
  static constexpr unsigned SLOT_COUNT = 64;
  static constexpr size_t SLOT_SIZE = 1024;

  // `pace` is how the program and the reading thread wait for each other.
  explicit read_ahead(queue_pace pace = {}) : queue_(thread_end::producer, pace) {}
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
  struct block {
    long result;
    char data[SLOT_SIZE];
  };

  void run();

  block_queue<block, SLOT_COUNT> queue_;
  platform* sys_ = nullptr;
  int handle_ = -1;
  const void* owner_ = nullptr;
  second_thread thread_;
};

}  // namespace ftx
