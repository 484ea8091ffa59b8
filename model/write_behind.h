// Blocks written behind: a second thread makes the write system calls of
// full output blocks while the program goes on computing the next ones.
//
// The program hands a block over and forgets it; the blocks reach the
// file in the order given.  Nothing else may touch the platform while
// blocks are on their way but the reading of other files, so every other
// use of the platform first waits until every block handed over has been
// written and takes the failure of the first one that could not be.  A
// failed block drops every block after it, as a program that stopped at
// that write would never have written them.
#pragma once

#include <atomic>
#include <cstddef>

#include "model/block_queue.h"
#include "model/platform.h"
#include "model/thread_calls.h"

namespace ftx {

class write_behind {
 public:
  static constexpr unsigned SLOT_COUNT = 128;
  static constexpr size_t SLOT_SIZE = 1024;

  // What wait_until_written() found: the owner given with the first block that could
  // not be written, and the error of its write (a negated errno value);
  // no owner when every block was written.
  struct failure {
    const void* owner = nullptr;
    long error = 0;
  };

  // `pace` is how the program and the writing thread wait for each other.
  explicit write_behind(queue_pace pace = {}) : queue_(thread_end::consumer, pace) {}
  ~write_behind();
  write_behind(const write_behind&) = delete;
  write_behind& operator=(const write_behind&) = delete;

  // Hands over `size` (at most SLOT_SIZE) bytes for `handle`, to be
  // written on `sys`; `owner` names the stream they belong to.  Waits
  // while every slot is taken.  Gives false, taking nothing, when an
  // earlier block has failed: the caller waits until written to learn
  // which.
  bool hand_over(platform& sys, int handle, const void* owner, const char* data, size_t size);

  // The owner of the blocks on their way, or nullptr when none are.
  const void* pending_owner() const { return pending_owner_; }

  // Waits until every block handed over is written or dropped; gives the
  // first failure and forgets it.  The thread then rests.
  failure wait_until_written();

  // Waits until written and ends the thread (the end of a run).
  void finish();

 private:
  struct block {
    platform* sys;
    int handle;
    const void* owner;
    size_t size;
    char data[SLOT_SIZE];
  };

  void run();
  void write_block(const block& b);

  block_queue<block, SLOT_COUNT> queue_;
  // The first failure, written by the thread before it sets failed_.
  std::atomic<bool> failed_{false};
  failure first_failure_;
  const void* pending_owner_ = nullptr;
  second_thread thread_;
};

}  // namespace ftx
