#include "model/write_behind.h"

#include <cerrno>
#include <cstring>

namespace ftx {

write_behind::~write_behind() { finish(); }

void write_behind::write_slot(slot& s) {
  const char* data = s.data;
  size_t left = s.size;
  while (left > 0) {
    long n = s.sys->write(s.handle, data, left);
    if (n == -EINTR) continue;
    if (n <= 0) {
      first_failure_ = {s.owner, n};
      failed_.store(true, std::memory_order_release);
      return;
    }
    data += n;
    left -= size_t(n);
  }
}

void write_behind::run() {
  unsigned next = done_.load(std::memory_order_relaxed);
  for (;;) {
    writer_wait_.wait_until(
        [&] {
          return handed_.load(std::memory_order_seq_cst) != next ||
                 stopping_.load(std::memory_order_seq_cst);
        },
        waiter::THREAD_SPINS, waiter::DOZES);
    if (handed_.load(std::memory_order_acquire) == next) return;  // stopping, nothing left
    slot& s = slots_[next % SLOT_COUNT];
    // The next block, when there is one, is fetched into this processor's
    // cache while the system writes this one.
    if (handed_.load(std::memory_order_acquire) - next > 1) {
      const char* ahead = slots_[(next + 1) % SLOT_COUNT].data;
      for (size_t at = 0; at < SLOT_SIZE; at += 64) __builtin_prefetch(ahead + at);
    }
    // After a failure the blocks are dropped until the program settles.
    if (!failed_.load(std::memory_order_relaxed)) write_slot(s);
    ++next;
    done_.store(next, std::memory_order_seq_cst);
    program_wait_.wake();
  }
}

void write_behind::wait_for_done(unsigned target) {
  // Block target - 1 is done when no more than handed - target blocks
  // are still on their way.
  unsigned handed = handed_.load(std::memory_order_relaxed);
  auto reached = [&] { return handed - done_.load(std::memory_order_seq_cst) <= handed - target; };
  if (reached()) return;
  writer_wait_.wake();  // it may be asleep with fewer than a batch of blocks
  program_wait_.wait_until(reached, waiter::PROGRAM_SPINS);
}

bool write_behind::hand_over(platform& sys, int handle, const void* owner, const char* data,
                             size_t size) {
  if (failed_.load(std::memory_order_acquire)) return false;
  if (!thread_.joinable()) thread_ = std::thread(&write_behind::run, this);
  unsigned handed = handed_.load(std::memory_order_relaxed);
  // A free slot: the block SLOT_COUNT before this one is done.
  wait_for_done(handed - SLOT_COUNT + 1);
  slot& s = slots_[handed % SLOT_COUNT];
  s.sys = &sys;
  s.handle = handle;
  s.owner = owner;
  s.size = size;
  std::memcpy(s.data, data, size);
  pending_owner_ = owner;
  handed_.store(handed + 1, std::memory_order_seq_cst);
  if (handed + 1 - done_.load(std::memory_order_relaxed) >= WAKE_BATCH) writer_wait_.nudge();
  return true;
}

write_behind::failure write_behind::settle() {
  failure found;
  if (pending_owner_ == nullptr) return found;
  wait_for_done(handed_.load(std::memory_order_relaxed));
  pending_owner_ = nullptr;
  if (failed_.load(std::memory_order_acquire)) {
    found = first_failure_;
    failed_.store(false, std::memory_order_relaxed);
  }
  return found;
}

void write_behind::finish() {
  settle();
  if (!thread_.joinable()) return;
  stopping_.store(true, std::memory_order_seq_cst);
  writer_wait_.wake();
  thread_.join();
  stopping_.store(false, std::memory_order_relaxed);
}

}  // namespace ftx
