#include "model/write_behind.h"

#include <cerrno>
#include <cstring>

namespace ftx {

namespace {

// Tries `ready` for a while before the caller sleeps: a block is written
// or made in a microsecond or two, far less than a sleep and a wake cost.
constexpr int SPINS_BEFORE_SLEEP = 4000;

template <typename Ready>
bool spin_until(Ready ready) {
  for (int i = 0; i < SPINS_BEFORE_SLEEP; ++i) {
    if (ready()) return true;
    __builtin_ia32_pause();
  }
  return ready();
}

}  // namespace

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
    auto has_block = [&] { return handed_.load(std::memory_order_acquire) != next; };
    if (!spin_until([&] { return has_block() || stopping_.load(std::memory_order_acquire); })) {
      // Sleep on the wake count, read before the flag is set, so that a
      // block handed over after the last look wakes us.
      unsigned wake = wake_.load(std::memory_order_seq_cst);
      writer_asleep_.store(true, std::memory_order_seq_cst);
      if (!has_block() && !stopping_.load(std::memory_order_seq_cst))
        wake_.wait(wake, std::memory_order_seq_cst);
      writer_asleep_.store(false, std::memory_order_relaxed);
      continue;
    }
    if (!has_block()) return;  // stopping, and nothing is left
    slot& s = slots_[next % SLOT_COUNT];
    // After a failure the blocks are dropped until the program settles.
    if (!failed_.load(std::memory_order_relaxed)) write_slot(s);
    ++next;
    done_.store(next, std::memory_order_seq_cst);
    if (program_asleep_.load(std::memory_order_seq_cst)) done_.notify_one();
  }
}

void write_behind::wait_for_done(unsigned target) {
  auto reached = [&] {
    return handed_.load(std::memory_order_relaxed) - done_.load(std::memory_order_acquire) <=
           handed_.load(std::memory_order_relaxed) - target;
  };
  while (!spin_until(reached)) {
    unsigned done = done_.load(std::memory_order_seq_cst);
    program_asleep_.store(true, std::memory_order_seq_cst);
    if (!reached()) done_.wait(done, std::memory_order_seq_cst);
    program_asleep_.store(false, std::memory_order_relaxed);
  }
}

void write_behind::wake_writer() {
  if (writer_asleep_.load(std::memory_order_seq_cst)) {
    wake_.fetch_add(1, std::memory_order_seq_cst);
    wake_.notify_one();
  }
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
  wake_writer();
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
  wake_.fetch_add(1, std::memory_order_seq_cst);
  wake_.notify_one();
  thread_.join();
  stopping_.store(false, std::memory_order_relaxed);
}

}  // namespace ftx
