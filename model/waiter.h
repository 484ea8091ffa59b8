// One thread waiting for another to make a condition true: it tries for a
// while, then sleeps until the other side wakes it.  The other side makes
// the change first, then calls wake(); the waiter tests the condition
// after it has said it sleeps, so no wake is lost.
//
// A second thread waiting for work dozes first: it sleeps a few tens of
// microseconds at a time and looks again, so that the program need not
// make a system call to hand it a batch of work (nudge() costs nothing
// then).  Only after a while without work does it sleep until woken.  The
// program calls wake() where it is about to wait for the thread itself.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

namespace ftx {

class waiter {
 public:
  // Tries enough for the program waiting on a thread, which gives it a
  // block in a microsecond or two; a thread waiting on the program tries
  // briefly, then dozes.
  static constexpr int PROGRAM_SPINS = 4000;
  static constexpr int THREAD_SPINS = 200;
  // A doze, and how many of them a thread takes before it sleeps until
  // woken (about two milliseconds in all).
  static constexpr long DOZE_NANOSECONDS = 50'000;
  static constexpr int DOZES = 40;

  // Returns once ready() is true; tries `spins` times, then takes `dozes`
  // dozes, before it sleeps.
  template <typename Ready>
  void wait_until(Ready ready, int spins, int dozes = 0) {
    for (int dozed = 0;; ++dozed) {
      for (int i = 0; i < spins; ++i) {
        if (ready()) return;
        __builtin_ia32_pause();
      }
      bool dozing = dozed < dozes;
      unsigned wakes = wakes_.load(std::memory_order_seq_cst);
      state_.store(dozing ? DOZING : SLEEPING, std::memory_order_seq_cst);
      if (!ready()) sleep_unless_woken_since(wakes, dozing);
      state_.store(AWAKE, std::memory_order_relaxed);
      if (ready()) return;
    }
  }

  // Wakes the waiter if it dozes or sleeps.  The first wake takes the
  // waiter's word for it, so that the wakes after it, until the waiter
  // has looked again, cost no system call.
  void wake() {
    if (state_.load(std::memory_order_seq_cst) != AWAKE &&
        state_.exchange(AWAKE, std::memory_order_seq_cst) != AWAKE)
      wake_now();
  }

  // Wakes the waiter only if it sleeps: one that dozes finds the work
  // itself.
  void nudge() {
    int expected = SLEEPING;
    if (state_.load(std::memory_order_seq_cst) == SLEEPING &&
        state_.compare_exchange_strong(expected, AWAKE, std::memory_order_seq_cst))
      wake_now();
  }

 private:
  enum : int { AWAKE, DOZING, SLEEPING };

  void wake_now() {
    wakes_.fetch_add(1, std::memory_order_seq_cst);
    syscall(SYS_futex, &wakes_, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  }

  // Sleeps while the wake count is still `wakes` (the kernel tests it);
  // a doze ends by itself.
  void sleep_unless_woken_since(unsigned wakes, bool dozing) {
    timespec doze{0, DOZE_NANOSECONDS};
    syscall(SYS_futex, &wakes_, FUTEX_WAIT_PRIVATE, wakes, dozing ? &doze : nullptr, nullptr, 0);
  }

  static_assert(sizeof(std::atomic<unsigned>) == sizeof(unsigned) &&
                std::atomic<unsigned>::is_always_lock_free);
  std::atomic<unsigned> wakes_{0};
  std::atomic<int> state_{AWAKE};
};

}  // namespace ftx
