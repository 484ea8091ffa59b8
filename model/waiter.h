// One thread waiting for another to make a condition true: it tries for a
// while, then sleeps until the other side wakes it.  The other side makes
// the change first, then calls wake(); the waiter tests the condition
// after it has said it sleeps, so no wake is lost.  A waiter may sleep
// through changes that do not wake it: the other side wakes it when there
// is enough to do to be worth a wake.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace ftx {

class waiter {
 public:
  // Returns once ready() is true; tries `spins` times before it sleeps.
  template <typename Ready>
  void wait_until(Ready ready, int spins) {
    for (;;) {
      for (int i = 0; i < spins; ++i) {
        if (ready()) return;
        __builtin_ia32_pause();
      }
      unsigned wakes = wakes_.load(std::memory_order_seq_cst);
      asleep_.store(true, std::memory_order_seq_cst);
      if (!ready()) sleep_unless_woken_since(wakes);
      asleep_.store(false, std::memory_order_relaxed);
    }
  }

  // Tries enough for the program waiting on a thread, which gives it a
  // block in a microsecond or two; a thread waiting on the program tries
  // briefly and sleeps until there is a batch of blocks for it.
  static constexpr int PROGRAM_SPINS = 4000;
  static constexpr int THREAD_SPINS = 200;

  // Wakes the waiter if it sleeps.  The first wake takes the waiter's
  // word that it sleeps, so that the wakes after it, until the waiter has
  // woken and looked again, cost no system call.
  void wake() {
    if (asleep_.load(std::memory_order_seq_cst) && asleep_.exchange(false, std::memory_order_seq_cst)) {
      wakes_.fetch_add(1, std::memory_order_seq_cst);
      syscall(SYS_futex, &wakes_, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }
  }

 private:
  // Sleeps while the wake count is still `wakes` (the kernel tests it).
  void sleep_unless_woken_since(unsigned wakes) {
    syscall(SYS_futex, &wakes_, FUTEX_WAIT_PRIVATE, wakes, nullptr, nullptr, 0);
  }

  static_assert(sizeof(std::atomic<unsigned>) == sizeof(unsigned) &&
                std::atomic<unsigned>::is_always_lock_free);
  std::atomic<unsigned> wakes_{0};
  std::atomic<bool> asleep_{false};
};

}  // namespace ftx
