/*
 * Moves text between the program and the standard streams. Records go out through write loops that
 * carry on after partial writes, and two marks in the session, one for each output, tell whether
 * the next record must first end the line before it. Typed lines come in through the console
 * stream's own buffer, which reset_console empties for a new run.
 */
#include "model/console.h"

#include <cerrno>
#include <cstring>

#include "model/session.h"
#include "model/stream.h"

namespace ftx {

namespace {
stream console_stream;
}  // namespace

stream& console() { return console_stream; }

void write_quietly(int handle, std::string_view data) {
  platform& sys = platform_after_blocks_written();
  while (!data.empty()) {
    long n = sys.write(handle, data.data(), data.size());
    // A failure or a write of nothing ends the loop, which could otherwise spin forever.
    if (n <= 0) return;
    data.remove_prefix(size_t(n));
  }
}

void write_console_bytes(std::string_view data) {
  platform& sys = platform_after_blocks_written();
  while (!data.empty()) {
    long n = sys.write(platform::STANDARD_OUTPUT, data.data(), data.size());
    if (n <= 0) write_error_stop(n, io_operation::write, "CON");
    data.remove_prefix(size_t(n));
  }
}

void write_console_record(std::string_view record) {
  session& s = current_session();
  char bytes[2 + 1 + 256];
  // The guard matters: substr(1) on an empty record would throw.
  std::string_view shown = record.empty() ? record : record.substr(1);
  // Two bytes are reserved for CR LF even when no mark is set, so up to 257 characters go through
  // the buffer.
  if (shown.size() + 2 > sizeof bytes) {  // never for free-form records
    if (s.open_line_mark) write_console_bytes("\r\n");
    write_console_bytes(shown);
  } else {
    size_t n = 0;
    if (s.open_line_mark) bytes[n++] = '\r', bytes[n++] = '\n';
    std::memcpy(bytes + n, shown.data(), shown.size());
    // Line end and record leave in one call.
    write_console_bytes(std::string_view(bytes, n + shown.size()));
  }
  s.open_line_mark = true;
}

void write_error_device_record(std::string_view record) {
  session& s = current_session();
  if (s.error_line_mark) write_quietly(platform::ERROR_OUTPUT, "\r\n");
  if (!record.empty()) write_quietly(platform::ERROR_OUTPUT, record.substr(1));
  s.error_line_mark = true;
}

// One typed line from a terminal.
bool stream::next_console_line(std::string_view* line) {
  platform& sys = platform_after_blocks_written();
  long n;
  do {
    n = sys.read(platform::STANDARD_INPUT, buffer, CONSOLE_BLOCK_SIZE);
  } while (n == -EINTR);
  if (n < 0) read_error(6500);
  if (n == 0) return false;
  std::string_view typed(buffer, size_t(n));
  size_t lf = typed.find('\n');
  if (lf == std::string_view::npos) {
    // A full block without LF means the line goes on past the buffer. A shorter read without LF is
    // taken as a whole line.
    if (n == CONSOLE_BLOCK_SIZE) read_error(6407);
  } else {
    typed = typed.substr(0, lf);
  }
  // The CR is still counted here.
  if (typed.size() > size_t(MAX_TYPED_LINE_LENGTH)) read_error(6407);
  if (!typed.empty() && typed.back() == 26) read_error(6501);  // Ctrl-Z: end of input
  // The data of the line: up to its first CR.
  *line = typed.substr(0, typed.find('\r'));
  return true;
}

void reset_console() {
  console_stream.kind = stream_kind::console;
  console_stream.name = "CON";
  console_stream.in_use = true;
  console_stream.block_start = 0;
  console_stream.length = console_stream.cursor = 0;
  console_stream.input_ended = false;
  console_stream.forget_line();
}

}  // namespace ftx
