// Blocks handed from one thread to another through a ring of slots: one
// producer fills free slots in turn, one consumer takes the blocks in the
// order given.  One end is the program, the other its second thread; the
// thread dozes while it waits, and is woken when half the ring is work for
// it, or when the program is about to wait for it.
#pragma once

#include <atomic>

#include "model/waiter.h"

namespace ftx {

// Which end of a queue is the second thread.
enum class thread_end { producer, consumer };

// How one side waits: it tries `spins` times, takes `dozes` dozes, then
// sleeps until woken.
struct wait_pace {
  int spins;
  int dozes;
};

// How the program and the thread wait.
struct queue_pace {
  wait_pace program{waiter::PROGRAM_SPINS, 0};
  wait_pace thread{waiter::THREAD_SPINS, waiter::DOZES};
};

template <typename Block, unsigned COUNT>
class block_queue {
  static_assert(COUNT >= 2 && (COUNT & (COUNT - 1)) == 0, "the counts wrap: a power of two");

 public:
  explicit block_queue(thread_end thread, queue_pace pace = {}) : thread_(thread), pace_(pace) {}
  block_queue(const block_queue&) = delete;
  block_queue& operator=(const block_queue&) = delete;

  // Producer: waits for a free slot and gives it, to be filled and pushed;
  // nullptr once the queue has ended.
  Block* room() {
    unsigned pushed = pushed_.load(std::memory_order_relaxed);
    auto ready = [&] {
      return pushed - popped_.load(std::memory_order_acquire) < COUNT ||
             ended_.load(std::memory_order_acquire);
    };
    wait(thread_end::producer, room_waiter_, block_waiter_, ready);
    if (ended_.load(std::memory_order_acquire)) return nullptr;
    return &slots_[pushed % COUNT];
  }

  // Producer: passes the block filled in room()'s slot to the consumer.
  void push() {
    unsigned pushed = pushed_.load(std::memory_order_relaxed) + 1;
    pushed_.store(pushed, std::memory_order_release);
    if (thread_ == thread_end::producer)
      block_waiter_.wake();
    else if (pushed - popped_.load(std::memory_order_relaxed) >= COUNT / 2)
      block_waiter_.wake_if_sleeping();
  }

  // Consumer: waits for the oldest block and gives it; nullptr once the
  // queue has ended and every block is taken.
  Block* oldest() {
    unsigned popped = popped_.load(std::memory_order_relaxed);
    auto ready = [&] {
      return pushed_.load(std::memory_order_acquire) != popped ||
             ended_.load(std::memory_order_acquire);
    };
    wait(thread_end::consumer, block_waiter_, room_waiter_, ready);
    if (pushed_.load(std::memory_order_acquire) == popped) return nullptr;
    return &slots_[popped % COUNT];
  }

  // Consumer: the block after the oldest one if it is there already, or
  // nullptr.
  const Block* second_oldest() const {
    unsigned popped = popped_.load(std::memory_order_relaxed);
    if (pushed_.load(std::memory_order_acquire) - popped < 2) return nullptr;
    return &slots_[(popped + 1) % COUNT];
  }

  // Consumer: frees the slot of the oldest block.
  void pop() {
    unsigned popped = popped_.load(std::memory_order_relaxed) + 1;
    popped_.store(popped, std::memory_order_release);
    if (thread_ == thread_end::consumer)
      room_waiter_.wake();
    else if (COUNT - (pushed_.load(std::memory_order_relaxed) - popped) >= COUNT / 2)
      room_waiter_.wake_if_sleeping();
  }

  // Producer: waits until the consumer has taken every block pushed.
  void wait_until_empty() {
    unsigned pushed = pushed_.load(std::memory_order_relaxed);
    wait(thread_end::producer, room_waiter_, block_waiter_,
         [&] { return popped_.load(std::memory_order_acquire) == pushed; });
  }

  // Ends the queue: room() gives nullptr, and so does oldest() once every
  // block is taken.  Either end may call it.
  void end() {
    ended_.store(true, std::memory_order_release);
    room_waiter_.wake();
    block_waiter_.wake();
  }

  // Empties the queue and takes back its end; neither end may be using it.
  void reset() {
    pushed_.store(0, std::memory_order_relaxed);
    popped_.store(0, std::memory_order_relaxed);
    ended_.store(false, std::memory_order_relaxed);
  }

 private:
  // Waits on `mine` until ready(), at the pace of the side `side` is; the
  // other side is woken first, since it may sleep with work it could do.
  template <typename Ready>
  void wait(thread_end side, waiter& mine, waiter& theirs, Ready ready) {
    if (ready()) return;
    theirs.wake();
    const wait_pace& pace = side == thread_ ? pace_.thread : pace_.program;
    mine.wait_until(ready, pace.spins, pace.dozes);
  }

  const thread_end thread_;
  const queue_pace pace_;
  Block slots_[COUNT];
  // Blocks pushed and popped since the start, each written by one end
  // only; slot (n % COUNT) holds block n.
  alignas(64) std::atomic<unsigned> pushed_{0};
  alignas(64) std::atomic<unsigned> popped_{0};
  std::atomic<bool> ended_{false};
  // The producer waits for room, the consumer for blocks.
  waiter room_waiter_;
  waiter block_waiter_;
};

}  // namespace ftx
