#include "model/read_ahead.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

namespace ftx {

read_ahead::~read_ahead() { stop(); }

void read_ahead::start(platform& sys, int handle, const void* owner) {
  stop();
  sys_ = &sys;
  handle_ = handle;
  owner_ = owner;
  read_.store(0, std::memory_order_relaxed);
  taken_.store(0, std::memory_order_relaxed);
  stopping_.store(false, std::memory_order_relaxed);
  try {
    thread_ = std::thread(&read_ahead::run, this);
  } catch (const std::system_error&) {
    owner_ = nullptr;  // no thread to be had: the file is read without it
  } catch (const std::bad_alloc&) {
    owner_ = nullptr;
  }
}

void read_ahead::run() {
  for (unsigned next = 0;; ++next) {
    reader_wait_.wait_until(
        [&] {
          return next - taken_.load(std::memory_order_seq_cst) < unsigned(SLOT_COUNT) ||
                 stopping_.load(std::memory_order_seq_cst);
        },
        waiter::THREAD_SPINS, waiter::DOZES);
    if (stopping_.load(std::memory_order_acquire)) return;
    slot& s = slots_[next % SLOT_COUNT];
    long n;
    do {
      n = sys_->read(handle_, s.data, SLOT_SIZE);
    } while (n == -EINTR);
    s.result = n;
    read_.store(next + 1, std::memory_order_seq_cst);
    program_wait_.wake();
    if (n <= 0) break;  // the end, or a failure: nothing more is read
  }
  reader_wait_.wait_until([&] { return stopping_.load(std::memory_order_seq_cst); },
                          waiter::THREAD_SPINS);
}

long read_ahead::next(char* buffer) {
  unsigned taken = taken_.load(std::memory_order_relaxed);
  auto ready = [&] { return read_.load(std::memory_order_seq_cst) != taken; };
  if (!ready()) {
    reader_wait_.wake();  // it may be asleep with a few slots free
    program_wait_.wait_until(ready, waiter::PROGRAM_SPINS);
  }
  const slot& s = slots_[taken % SLOT_COUNT];
  long n = s.result;
  if (n > 0) std::memcpy(buffer, s.data, size_t(n));
  // The end and a failure stay where they are: every later take gives them.
  if (n > 0) {
    taken_.store(taken + 1, std::memory_order_seq_cst);
    // A sleeping thread is woken when half the slots are free.
    if (read_.load(std::memory_order_relaxed) - (taken + 1) <= unsigned(SLOT_COUNT / 2))
      reader_wait_.nudge();
  }
  return n;
}

void read_ahead::stop() {
  if (!thread_.joinable()) return;
  stopping_.store(true, std::memory_order_seq_cst);
  reader_wait_.wake();
  thread_.join();
  owner_ = nullptr;
}

}  // namespace ftx
