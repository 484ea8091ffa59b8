// One thread waiting for another to make a condition true: it tries for a
// while, then sleeps until the other side wakes it.  The other side makes
// the change first (any store, release for the data it publishes), then
// calls wake() or wake_if_sleeping().
//
// A second thread waiting for work dozes first: it sleeps a few tens of
// microseconds at a time and looks again, so that the program need not
// make a system call to hand it a batch of work (wake_if_sleeping() costs
// nothing then).  Only after a while without work does it sleep until
// woken.  The program calls wake() where it is about to wait for the
// thread itself.
//
// Why no wake is lost.  The hand-over is the pattern of two flags: the
// waiter writes state_ then reads the condition, the waker writes the
// condition then reads state_.  Each side puts a seq_cst fence between its
// write and its read, and the fences take a single order:
//  1. waiter: wakes = wake_count_ (relaxed); state_ = dozing or sleeping
//     (release, so that this read of wake_count_ happens before any
//     increment made by a waker that takes this state); fence (seq_cst);
//     reads the condition; if false, futex-waits while wake_count_ still
//     equals wakes.
//  2. waker: the condition made true (by its own store); fence (seq_cst);
//     reads state_ (relaxed); if it is not awake, exchanges it for awake
//     (acq_rel; wake_if_sleeping() only from sleeping); if the exchange
//     took a state other than awake, wake_count_ += 1 (seq_cst) and
//     futex-wakes one sleeper.
// If the waiter's fence comes first, the waker's read of state_ sees the
// waiter's state or a later one; if the waker's fence comes first, the
// waiter's read sees the condition true and it does not sleep.  So for a
// waiter about to sleep for good, the waker reads its state (or a later
// awake of the waiter's own, which the waiter follows by looking again
// under a later fence, which then sees the condition).  The exchange
// takes that state, since only the waiter writes state_ between its
// sleeps and the waker is one thread, so the waker increments wake_count_
// and calls the futex wake.  The increment comes after the waiter's read
// of wake_count_ (the exchange read the waiter's release store), so the
// kernel's test of wake_count_ in the futex wait either finds it changed
// and returns at once, or has queued the waiter, which the futex wake then
// wakes.  A doze not woken by wake_if_sleeping() ends by itself and looks
// again under a later fence, which sees the condition.  A wake of a waiter
// that already looked again costs at most one needless round of its loop.
#pragma once

#include <atomic>

#include "model/thread_calls.h"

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
      unsigned wakes = wake_count_.load(std::memory_order_relaxed);
      state_.store(dozing ? state::dozing : state::sleeping, std::memory_order_release);
      std::atomic_thread_fence(std::memory_order_seq_cst);
      if (!ready()) sleep_while_unchanged(wake_count_, wakes, dozing ? DOZE_NANOSECONDS : 0);
      state_.store(state::awake, std::memory_order_relaxed);
      if (ready()) return;
    }
  }

  // Wakes the waiter if it dozes or sleeps.  The first wake takes the
  // waiter's word for it, so that the wakes after it, until the waiter
  // has looked again, cost no system call.
  void wake() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (state_.load(std::memory_order_relaxed) != state::awake &&
        state_.exchange(state::awake, std::memory_order_acq_rel) != state::awake)
      count_and_wake_sleeper();
  }

  // Wakes the waiter only if it sleeps: one that dozes finds the work
  // itself.
  void wake_if_sleeping() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    state expected = state::sleeping;
    if (state_.load(std::memory_order_relaxed) == state::sleeping &&
        state_.compare_exchange_strong(expected, state::awake, std::memory_order_acq_rel,
                                       std::memory_order_relaxed))
      count_and_wake_sleeper();
  }

 private:
  enum class state : int { awake, dozing, sleeping };

  void count_and_wake_sleeper() {
    wake_count_.fetch_add(1, std::memory_order_seq_cst);
    wake_one_sleeper(wake_count_);
  }

  std::atomic<unsigned> wake_count_{0};
  std::atomic<state> state_{state::awake};
};

}  // namespace ftx
