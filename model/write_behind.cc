/*
 * Copies blocks into a queue that a second thread, started by the first hand-over, empties with
 * write calls. A failure comes back through failed_ and first_failure_: the thread sets both,
 * hand_over() then refuses blocks, and wait_until_written() takes the failure once the queue is
 * empty.
 */
#include "model/write_behind.h"

#include <cerrno>
#include <cstring>

namespace ftx {

write_behind::~write_behind() { finish(); }

void write_behind::write_block(const block& b) {
  const char* data = b.data;
  size_t left = b.size;
  while (left > 0) {
    // A write may take only part: after 300 of 1024 bytes the loop goes on with the other 724. A
    // result of 0 counts as a failure, or the loop might never end.
    long n = b.sys->write(b.handle, data, left);
    if (n == -EINTR) continue;
    if (n <= 0) {
      first_failure_ = {b.owner, n};
      failed_.store(true, std::memory_order_release);
      return;
    }
    data += n;
    left -= size_t(n);
  }
}

void write_behind::run() {
  while (const block* b = queue_.oldest()) {
    // The next block, when there is one, is fetched into this processor's
    // cache while the system writes this one.
    if (const block* ahead = queue_.second_oldest())
      for (size_t at = 0; at < SLOT_SIZE; at += 64) __builtin_prefetch(ahead->data + at);
    // After a failure the blocks are dropped until the program takes it.
    if (!failed_.load(std::memory_order_relaxed)) write_block(*b);
    // Popped only after the write, so that an empty queue means no write is under way and any
    // failure is already recorded.
    queue_.pop();
  }
}

bool write_behind::hand_over(platform& sys, int handle, const void* owner, const char* data,
                             size_t size) {
  if (failed_.load(std::memory_order_acquire)) return false;
  if (!thread_.started())
    thread_.start([](void* self) { static_cast<write_behind*>(self)->run(); }, this);
  block* b = queue_.room();
  b->sys = &sys;
  b->handle = handle;
  b->owner = owner;
  b->size = size;
  std::memcpy(b->data, data, size);
  pending_owner_ = owner;
  queue_.push();
  return true;
}

write_behind::failure write_behind::wait_until_written() {
  failure found;
  if (pending_owner_ == nullptr) return found;
  queue_.wait_until_empty();
  pending_owner_ = nullptr;
  if (failed_.load(std::memory_order_acquire)) {
    found = first_failure_;
    failed_.store(false, std::memory_order_relaxed);
  }
  return found;
}

void write_behind::finish() {
  wait_until_written();
  if (!thread_.started()) return;
  queue_.end();
  thread_.join();
  // Readies the queue for another run: after the join started() is false, so the next hand_over()
  // starts a new thread.
  queue_.reset();
}

}  // namespace ftx
