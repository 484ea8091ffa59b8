// One thread waiting for another to make a condition true: it tries for a
// while, then sleeps until the other side wakes it.  The other side makes
// the change first, then calls wake(); the waiter tests the condition
// after it has said it sleeps, so no wake is lost.
#pragma once

#include <atomic>

namespace ftx {

class waiter {
 public:
  // Returns once ready() is true.
  template <typename Ready>
  void wait_until(Ready ready) {
    for (;;) {
      for (int i = 0; i < SPINS_BEFORE_SLEEP; ++i) {
        if (ready()) return;
        __builtin_ia32_pause();
      }
      unsigned wakes = wakes_.load(std::memory_order_seq_cst);
      asleep_.store(true, std::memory_order_seq_cst);
      if (!ready()) wakes_.wait(wakes, std::memory_order_seq_cst);
      asleep_.store(false, std::memory_order_relaxed);
    }
  }

  // Wakes the waiter if it sleeps.
  void wake() {
    if (asleep_.load(std::memory_order_seq_cst)) {
      wakes_.fetch_add(1, std::memory_order_seq_cst);
      wakes_.notify_one();
    }
  }

 private:
  // A block is written, read or made in a microsecond or two, far less
  // than a sleep and a wake cost.
  static constexpr int SPINS_BEFORE_SLEEP = 4000;
  std::atomic<unsigned> wakes_{0};
  std::atomic<bool> asleep_{false};
};

}  // namespace ftx
