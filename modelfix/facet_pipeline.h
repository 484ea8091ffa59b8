// The triangles of a model's facets worked out ahead by a second thread.
//
// The program hands over each facet of three or four corners as it reads
// it and takes the outcomes back in the same order, so that the x87
// divisions and square roots of one facet run while the next ones are
// read.  The thread only computes: it runs the facet's triangles as one
// step with deferred checks (facet_triangles_deferred) on node positions
// that no longer change, and everything the facet does to the totals, the
// corrected file and the console is done by the program when it takes the
// facet back.  An outcome that does not stand is worked out again there,
// checked, so that it stops where it always did.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "model/waiter.h"
#include "modelfix/facet_geometry.h"

namespace ftx {

class facet_pipeline {
 public:
  static constexpr unsigned SLOT_COUNT = 512;
  // The thread is told of new facets, and tells of facets done, this many
  // at a time (and whenever one side waits for the other).
  static constexpr unsigned BATCH = 16;
  // The thread keeps looking for the next batch for a while (about half a
  // millisecond) before it dozes: the program hands one over every few
  // microseconds, and a dozing thread would let the slots fill.
  static constexpr int WORKER_SPINS = 20000;

  // A facet handed over: its record and number, then its outcome.
  struct facet {
    int32_t facet_number;
    int32_t vertex_count;
    int32_t surface_number;
    int32_t corner_count;
    int32_t corners[MAX_AHEAD_TRIANGLES + 2];
    // Set by the thread: whether the step stood, and what it gave.
    bool stands;
    real areas[MAX_AHEAD_TRIANGLES];
    real dot;
  };

  // Whether a facet of this many corners is worked out ahead.
  static bool takes(size_t corner_count) {
    return corner_count >= 3 && corner_count <= MAX_AHEAD_TRIANGLES + 2;
  }

  // Starts the thread, which reads `nodes` from now on.
  explicit facet_pipeline(const node_positions& nodes);
  // Ends the thread, whatever is still on its way.
  ~facet_pipeline();
  facet_pipeline(const facet_pipeline&) = delete;
  facet_pipeline& operator=(const facet_pipeline&) = delete;

  // True when every slot holds a facet not yet taken back.
  bool full() const { return handed_ - taken_ == SLOT_COUNT; }
  // True when no facet is on its way.
  bool empty() const { return handed_ == taken_; }

  // Hands over a facet whose corners are taken (see takes()).
  void hand_over(int32_t facet_number, int32_t vertex_count, int32_t surface_number,
                 std::span<const int32_t> corners);

  // The oldest facet not yet taken back, once the thread is done with it:
  // waits for it when `wait`, else gives nullptr while it is on its way.
  // There must be one (not empty()).
  const facet* oldest(bool wait);
  // Forgets the oldest facet.
  void take_back() { ++taken_; }

 private:
  void run();
  void publish_handed();

  const node_positions nodes_;
  // The program's, for the thread's arithmetic.
  const fp_control control_ = fp_control::of_this_thread();
  facet slots_[SLOT_COUNT];
  // Facets handed over and taken back, counted from the start (the
  // program's own); slot (n % SLOT_COUNT) holds facet n.
  unsigned handed_ = 0;
  unsigned taken_ = 0;
  // What the other side has been told: facets handed over, facets done.
  alignas(64) std::atomic<unsigned> published_{0};
  alignas(64) std::atomic<unsigned> done_{0};
  unsigned done_seen_ = 0;
  alignas(64) std::atomic<bool> stopping_{false};
  waiter thread_wait_;
  waiter program_wait_;
  std::thread thread_;
};

}  // namespace ftx
