#include "model/stop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/session.h"
#include "model/stream.h"

namespace ftx {

namespace {

// The end-of-program closing and the end of the process.
[[noreturn]] void end_program(int exit_status) {
  close_all_files();
  session& s = current_session();
  if (s.error_line_mark) {
    s.error_line_mark = false;
    write_quietly(platform::ERROR_OUTPUT, "\r\n");
  }
  if (s.open_line_mark) {
    s.open_line_mark = false;
    write_quietly(platform::STANDARD_OUTPUT, "\r\n");
  }
  if (s.whole_process) {
    // The process ends here: unwinding to run_program would only cost the
    // time of finding the way out.
    finish_io_threads();
    std::exit(exit_status);
  }
  throw program_end{exit_status};
}

std::string_view operation_text(io_operation operation) {
  switch (operation) {
    case io_operation::open: return ": OPEN(";
    case io_operation::read: return ": READ(";
    case io_operation::write: return ": WRITE(";
    case io_operation::close: return ": CLOSE(";
  }
  return ": ";
}

// A stop's message on its way to a standard stream, gathered in a fixed
// buffer and written at once when it fits (in pieces of the buffer's size
// when not): a stop met when no memory is left still writes its message.
class message {
 public:
  explicit message(int handle) : handle_(handle) {}
  message& operator<<(std::string_view text) {
    while (!text.empty()) {
      if (length_ == sizeof bytes_) send();
      size_t n = text.size() < sizeof bytes_ - length_ ? text.size() : sizeof bytes_ - length_;
      std::memcpy(bytes_ + length_, text.data(), n);
      length_ += n;
      text.remove_prefix(n);
    }
    return *this;
  }
  // Writes what is gathered (failures ignored).
  void send() {
    write_quietly(handle_, std::string_view(bytes_, length_));
    length_ = 0;
  }

 private:
  int handle_;
  char bytes_[512];
  size_t length_ = 0;
};

void stop_text(std::string_view text) {
  message bytes(platform::STANDARD_OUTPUT);
  if (current_session().open_line_mark) bytes << "\r\n";  // the mark stays set
  bytes << text << "\r\n";
  bytes.send();
}

// The explanation of a number for a cause that words it more closely, or
// "" when the number's own explanation stands.
std::string_view explanation_of_cause(int number, io_cause cause) {
  switch (cause) {
    case io_cause::unstated: break;
    case io_cause::broken_pipe:
      if (number == 6421) return "write failed: broken pipe, nothing reads the output any more";
      break;
    case io_cause::not_open:
      if (number == 6421) return "write refused: stream not open for writing";
      break;
    case io_cause::dangling_link:
      if (number == 6416) return "not created: the name is a symbolic link to a missing file";
      break;
  }
  return "";
}

int write_error_number(long error) {
  switch (-error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 6422;
  }
  return 6421;
}

// The cause of a failed write that its explanation names.
io_cause write_error_cause(long error) {
  switch (-error) {
    case EPIPE: return io_cause::broken_pipe;
    case EBADF: return io_cause::not_open;
  }
  return io_cause::unstated;
}

}  // namespace

void stop_program() {
  stop_text("Stop - Program terminated.");
  end_program(0);
}

void stop_program(std::string_view message, int exit_status) {
  stop_text(message);
  end_program(exit_status);
}

void io_error_stop(int number, io_operation operation, std::string_view name, io_cause cause) {
  char code[16];
  std::snprintf(code, sizeof code, "F%04d", number);
  message bytes(platform::ERROR_OUTPUT);
  bytes << "\r\nrun-time error " << code << operation_text(operation) << name << ")\r\n- "
        << io_error_explanation(number, cause) << "\r\n";
  bytes.send();
  end_program(1);
}

void write_error_stop(long error, io_operation operation, std::string_view name) {
  io_error_stop(write_error_number(error), operation, name, write_error_cause(error));
}

void math_error_stop(int number, std::string_view function) {
  message bytes(platform::ERROR_OUTPUT);
  bytes << "\r\nrun-time error " << (number == 6201 ? "M6201" : "M6205") << ": MATH\r\n- "
        << function << (number == 6201 ? ": DOMAIN error" : ": TLOSS error") << "\r\n";
  bytes.send();
  end_program(1);
}

void floating_point_error_stop(fp_error kind) {
  std::string_view code = "M6101", text = "invalid";
  int exit_status = 129;
  if (kind == fp_error::divide_by_zero) {
    code = "M6103", text = "divide by 0", exit_status = 131;
  } else if (kind == fp_error::overflow) {
    code = "M6104", text = "overflow", exit_status = 132;
  }
  message bytes(platform::ERROR_OUTPUT);
  bytes << "\r\nrun-time error " << code << ": MATH\r\n- floating-point error: " << text
        << "\r\n";
  bytes.send();
  end_program(exit_status);
}

std::string_view io_error_explanation(int number, io_cause cause) {
  std::string_view closer = explanation_of_cause(number, cause);
  if (!closer.empty()) return closer;
  switch (number) {
    // Values that a free-form read cannot take.
    case 6100: return "integer overflow";
    case 6101: return "invalid integer";
    case 6102: return "invalid real";
    case 6103: return "invalid real";
    case 6104: return "real overflow";
    case 6302: return "invalid integer: more than one '#'";
    case 6303: return "invalid radix: not from 2 to 36";
    case 6500: return "file read error";
    case 6501: return "end of file encountered";
    case 6502: return "invalid repeat count";
    case 6503: return "more than one repeat count";
    case 6504: return "quoted or parenthesised value where a number is expected";
    // Files and the console.
    case 6404: return "file access denied: cannot delete";
    case 6405: return "read or write past the end of the file";
    case 6407: return "typed line longer than 130 characters";
    case 6412: return "invalid file name or request";
    case 6413: return "file already open";
    case 6414: return "access denied";
    case 6415: return "file already exists";
    case 6416: return "file not found";
    case 6417: return "too many open files";
    case 6421: return "write refused: file is read-only or locked";
    case 6422: return "no space left on device";
    case 6700: return "out of memory for the file";
  }
  return "input/output error";
}

}  // namespace ftx
