/*
 * Computes facet areas and orientation dots on a second thread, ahead of the program, through a
 * ring of slots. The program fills slots and publishes their count in batches; the thread computes
 * them in order and publishes its own count, up to which the program may read. Each release store
 * of a count, paired with an acquire load, makes the slots below it visible to the other side.
 */
#include "modelfix/facet_pipeline.h"

#include <algorithm>

namespace ftx {

facet_pipeline::facet_pipeline(const node_positions& nodes) : nodes_(nodes) {
  thread_ = std::thread(&facet_pipeline::run, this);
}

facet_pipeline::~facet_pipeline() {
  // Set before the wake, so that the woken thread sees it; facets already published are still
  // computed before the thread returns.
  stopping_.store(true, std::memory_order_seq_cst);
  thread_wait_.wake();
  thread_.join();
}

void facet_pipeline::run() {
  // The thread computes as the program does: the same precision and
  // rounding, every exception masked, and its own flags clear.
  control_.take();
  unsigned next = 0;
  for (;;) {
    unsigned published = 0;
    thread_wait_.wait_until(
        [&] {
          published = published_.load(std::memory_order_acquire);
          return published != next || stopping_.load(std::memory_order_seq_cst);
        },
        WORKER_SPINS, waiter::DOZES);
    if (published == next) return;  // stopping
    for (; next != published; ++next) {
      facet& f = slots_[next % SLOT_COUNT];
      std::span<const int32_t> corners(f.corners, size_t(f.corner_count));
      // If the step does not stand, areas and dot are not this facet's.
      f.stands = facet_triangles_deferred(corners, nodes_, f.areas, f.dot);
      if ((next + 1) % BATCH == 0) {
        done_.store(next + 1, std::memory_order_release);
        program_wait_.wake();
      }
    }
    // Covers a last batch that is not full.
    done_.store(next, std::memory_order_release);
    program_wait_.wake();
  }
}

void facet_pipeline::publish_handed() {
  published_.store(handed_, std::memory_order_release);
  thread_wait_.nudge();
}

// The caller keeps fewer than SLOT_COUNT facets untaken, or a slot still in use is overwritten.
void facet_pipeline::hand_over(int32_t facet_number, int32_t vertex_count,
                               int32_t surface_number, std::span<const int32_t> corners) {
  facet& f = slots_[handed_ % SLOT_COUNT];
  f.facet_number = facet_number;
  f.vertex_count = vertex_count;
  f.surface_number = surface_number;
  f.corner_count = int32_t(corners.size());
  std::copy(corners.begin(), corners.end(), f.corners);
  ++handed_;
  if (handed_ % BATCH == 0) publish_handed();
}

// With `wait`, a facet must be outstanding, or the wait never ends.
const facet_pipeline::facet* facet_pipeline::oldest(bool wait) {
  if (done_seen_ == taken_) {
    done_seen_ = done_.load(std::memory_order_acquire);
    if (done_seen_ == taken_) {
      if (!wait) return nullptr;
      // Everything handed over is told, so that the thread can get to it.
      if (published_.load(std::memory_order_relaxed) != handed_) publish_handed();
      thread_wait_.wake();
      program_wait_.wait_until(
          [&] {
            done_seen_ = done_.load(std::memory_order_acquire);
            return done_seen_ != taken_;
          },
          waiter::PROGRAM_SPINS);
    }
  }
  return &slots_[taken_ % SLOT_COUNT];
}

}  // namespace ftx
