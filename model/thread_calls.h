// The system calls of the second threads: a thread started and joined,
// and a thread sleeping on a counter until another thread wakes it.
//
// They are the only system calls made outside the platform interface
// (platform.h).  The platform is the operating system as the programs see
// it: files and the standard streams.  Starting a thread and sleeping
// until another thread of this process wakes it are no operations on a
// file, and the memory platform of the tests runs on these same threads,
// so they belong to the threads and not to the platform.
#pragma once

#include <atomic>
#include <thread>

namespace ftx {

// A second thread of the process: it runs one function until it returns.
class second_thread {
 public:
  second_thread() = default;
  ~second_thread() { join(); }
  second_thread(const second_thread&) = delete;
  second_thread& operator=(const second_thread&) = delete;

  // Starts `run(context)`; throws std::system_error when no thread can be
  // had, and std::bad_alloc when no memory is left for it.
  void start(void (*run)(void*), void* context);
  // True from the start until the join.
  bool started() const { return thread_.joinable(); }
  // Waits until the function has returned (nothing when none was started).
  void join();

 private:
  std::thread thread_;
};

static_assert(sizeof(std::atomic<unsigned>) == sizeof(unsigned) &&
              std::atomic<unsigned>::is_always_lock_free);

// Sleeps while `count` still holds `expected` (the kernel tests it before
// the thread sleeps), at most `nanoseconds` when that is above 0.  May
// return early, without cause.
void sleep_while_unchanged(const std::atomic<unsigned>& count, unsigned expected,
                           long nanoseconds);

// Wakes one thread sleeping on `count`.
void wake_one_sleeper(std::atomic<unsigned>& count);

}  // namespace ftx
