#include "model/read_ahead.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

namespace ftx {

read_ahead::~read_ahead() { stop(); }

void read_ahead::start(platform& sys, int handle, const void* owner) {
  stop();
  sys_ = &sys;
  handle_ = handle;
  owner_ = owner;
  queue_.reset();
  try {
    thread_.start([](void* self) { static_cast<read_ahead*>(self)->run(); }, this);
  } catch (const std::system_error&) {
    owner_ = nullptr;  // no thread to be had: the file is read without it
  } catch (const std::bad_alloc&) {
    owner_ = nullptr;
  }
}

void read_ahead::run() {
  while (block* b = queue_.room()) {
    long n;
    do {
      n = sys_->read(handle_, b->data, SLOT_SIZE);
    } while (n == -EINTR);
    b->result = n;
    queue_.push();
    if (n <= 0) return;  // the end, or a failure: nothing more is read
  }
}

long read_ahead::next(char* buffer) {
  const block* b = queue_.oldest();
  long n = b->result;
  // The end and a failure stay where they are: every later take gives them.
  if (n > 0) {
    std::memcpy(buffer, b->data, size_t(n));
    queue_.pop();
  }
  return n;
}

void read_ahead::stop() {
  if (!thread_.started()) return;
  queue_.end();
  thread_.join();
  owner_ = nullptr;
}

}  // namespace ftx
