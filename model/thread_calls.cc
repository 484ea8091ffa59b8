/*
 * Starts and joins a std::thread, and puts a thread to sleep and wakes it through the Linux futex
 * call.
 */
#include "model/thread_calls.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace ftx {

void second_thread::start(void (*run)(void*), void* context) {
  thread_ = std::thread(run, context);
}

void second_thread::join() {
  if (thread_.joinable()) thread_.join();
}

void sleep_while_unchanged(const std::atomic<unsigned>& count, unsigned expected,
                           long nanoseconds) {
  // Must stay below 1'000'000'000, since the kernel refuses a timespec whose nanoseconds reach a
  // full second.
  timespec limit{0, nanoseconds};
  syscall(SYS_futex, &count, FUTEX_WAIT_PRIVATE, expected, nanoseconds > 0 ? &limit : nullptr,
          nullptr, 0);
}

void wake_one_sleeper(std::atomic<unsigned>& count) {
  syscall(SYS_futex, &count, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace ftx
