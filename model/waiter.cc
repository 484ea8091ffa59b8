// The futex calls of the waiter.  They are the only system calls made
// outside the platform interface: sleeping until another thread of this
// process wakes it is not an operation on a file, and the memory platform
// of the tests runs the same threads, so it belongs to the threads and not
// to the platform.
#include "model/waiter.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace ftx {

void waiter::wake_now() {
  wakes_.fetch_add(1, std::memory_order_seq_cst);
  syscall(SYS_futex, &wakes_, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void waiter::sleep_unless_woken_since(unsigned wakes, bool dozing) {
  timespec doze{0, DOZE_NANOSECONDS};
  syscall(SYS_futex, &wakes_, FUTEX_WAIT_PRIVATE, wakes, dozing ? &doze : nullptr, nullptr, 0);
}

}  // namespace ftx
