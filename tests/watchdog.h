// A watchdog for runs that could hang: a run that has not ended within
// its time ends the whole test program with a message naming it, since a
// hung thread cannot be unwound.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace ftx::testing {

class watchdog {
 public:
  // Starts watching the run named `what`, which must end (the watchdog
  // destroyed) within `limit`.
  watchdog(std::string what, std::chrono::milliseconds limit)
      : what_(std::move(what)), thread_([this, limit] { watch(limit); }) {}

  ~watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
    }
    ended_signal_.notify_one();
    thread_.join();
  }

  watchdog(const watchdog&) = delete;
  watchdog& operator=(const watchdog&) = delete;

 private:
  void watch(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (ended_signal_.wait_for(lock, limit, [this] { return ended_; })) return;
    std::fprintf(stderr, "\nFAILED: %s did not end within %lld ms (a hang)\n", what_.c_str(),
                 static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  }

  std::string what_;
  std::mutex mutex_;
  std::condition_variable ended_signal_;
  bool ended_ = false;
  std::thread thread_;
};

}  // namespace ftx::testing
