#include "model/stream.h"

#include <emmintrin.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "model/read_ahead.h"
#include "model/runtime.h"
#include "model/session.h"
#include "model/write_behind.h"

namespace ftx {

namespace {

bool is_run_byte(char c) { return c == 26 || c == 0; }  // Ctrl-Z or NUL

// The first CR or LF from `p` on, or `end` when there is none.
const char* first_line_break(const char* p, const char* end) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned breaks = unsigned(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(chars, cr), _mm_cmpeq_epi8(chars, lf))));
    if (breaks != 0) return p + __builtin_ctz(breaks);
  }
  while (p < end && *p != '\r' && *p != '\n') ++p;
  return p;
}

// How many Ctrl-Z and NUL bytes the n bytes at `p` begin, and end, with.
size_t leading_run(const char* p, size_t n) {
  size_t i = 0;
  while (i < n && is_run_byte(p[i])) ++i;
  return i;
}
size_t trailing_run(const char* p, size_t n) {
  size_t i = 0;
  while (i < n && is_run_byte(p[n - 1 - i])) ++i;
  return i;
}

// Full blocks of a file that has grown past WRITE_BEHIND_FROM bytes are
// written behind, one file at a time, and an ordinary file read past
// READ_AHEAD_FROM bytes is read ahead, one at a time: short files never
// start a second thread.
constexpr int64_t WRITE_BEHIND_FROM = 64 * FILE_BLOCK_SIZE;
constexpr int64_t READ_AHEAD_FROM = 64 * FILE_BLOCK_SIZE;
write_behind behind;
read_ahead ahead;

// The stream last read or written, and how: the file of an out-of-memory
// stop met outside the stream layer.
const stream* last_used = nullptr;
io_operation last_operation = io_operation::read;

// The stream that does the reading and writing of `s`: the console for
// CON opened by name, so that both read the one standard input.
stream& resolve_console(stream& s) { return s.kind == stream_kind::console ? console() : s; }

}  // namespace

// ------------------------------------------------------ the second threads

void wait_for_blocks_written_behind() {
  write_behind::failure failure = behind.wait_until_written();
  if (failure.owner != nullptr) {
    // The stop that the write of the failed block would have given.
    stream& s = *static_cast<stream*>(const_cast<void*>(failure.owner));
    s.length = 0;
    write_error_stop(failure.error, io_operation::write, s.name);
  }
}

platform& platform_after_blocks_written() {
  platform& sys = *current_session().sys;
  wait_for_blocks_written_behind();
  return sys;
}

void stop_reading_ahead(const stream& s) {
  if (ahead.owner() == &s) ahead.stop();
}

void finish_io_threads() {
  ahead.stop();
  behind.finish();
}

void out_of_memory_stop() {
  const stream& s = last_used != nullptr ? *last_used : console();
  io_error_stop(6700, last_operation, s.name);
}

void reset_last_use() {
  last_used = nullptr;
  last_operation = io_operation::read;
}

namespace {

// Waits until the blocks of any stream other than `s` have been written
// behind: what the closing of a stop writes out of another file must be
// what it held when its blocks were handed over.
void wait_for_blocks_of_other_streams(const stream& s) {
  const void* owner = behind.pending_owner();
  if (owner != nullptr && owner != &s) wait_for_blocks_written_behind();
}

}  // namespace

// ---------------------------------------------------------------- reading

int stream::block_size() const {
  return kind == stream_kind::disk ? FILE_BLOCK_SIZE : CONSOLE_BLOCK_SIZE;
}

void stream::read_error(int number) {
  // The line the read stopped in is read to its end first: a failure to
  // read it, or (at the console) its Ctrl-Z, is the stop.
  pass_rest_of_line();
  io_error_stop(number, io_operation::read, name);
}

void stream::begin_read() {
  if (kind == stream_kind::console) {
    session& s = current_session();
    if (s.console_shared && s.open_line_mark) write_console_bytes("\r\n");
  }
}

void stream::end_read() {
  pass_rest_of_line();
  if (kind == stream_kind::console) {
    session& s = current_session();
    if (s.console_shared) s.open_line_mark = false;
  }
}

// Fetches the next block; false at the end of the input.
bool stream::fill() {
  if (input_ended) return false;
  int fd = kind == stream_kind::console ? platform::STANDARD_INPUT : handle;
  block_start += length;
  length = cursor = 0;
  long n;
  if (ahead.owner() == this) {
    n = ahead.next(buffer);
  } else {
    // An ordinary file is read while blocks of another are on their way.
    platform& sys = ordinary ? *current_session().sys : platform_after_blocks_written();
    do {
      n = sys.read(fd, buffer, size_t(block_size()));
    } while (n == -EINTR);
    if (n > 0 && second_threads_allowed() && ordinary && block_start >= READ_AHEAD_FROM &&
        ahead.owner() == nullptr)
      ahead.start(sys, handle, this);
  }
  if (n < 0) io_error_stop(6500, io_operation::read, name);
  if (n == 0) {
    input_ended = true;
    return false;
  }
  length = int(n);
  return true;
}

void stream::forget_line() {
  line_open = false;
  held = 0;
  last_data_byte = -1;
}

// A run of Ctrl-Z and NUL bytes as long as a block ends the input where
// it begins: a run held that long might be the end of the input.
void stream::end_input_at_run() {
  input_ended = true;
  cursor = length;
}

// The data of the current line end with `last`, the piece given last; a
// line that ends in Ctrl-Z ends the input of redirected answers, as at the
// terminal.
void stream::line_data_ends(std::string_view last) {
  line_open = false;
  if (!last.empty()) last_data_byte = static_cast<unsigned char>(last.back());
  if (kind == stream_kind::console && last_data_byte == 26)
    io_error_stop(6501, io_operation::read, name);
}

// Gives the first `size` bytes collected as the last piece of the line's
// data; true, for the line read.
bool stream::give_last_piece(int size, std::string_view* out) {
  *out = std::string_view(piece, size_t(size));
  line_data_ends(*out);
  return true;
}

// Passes over what stands between the CR that ended a line's data and its
// LF.
void stream::pass_to_line_feed() {
  size_t run = 0;
  for (;;) {
    if (cursor == length && !fill()) return;
    const char* p = buffer + cursor;
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(length - cursor)));
    size_t count = size_t((lf ? lf : buffer + length) - p);
    size_t lead = leading_run(p, count);
    if (run + lead >= size_t(block_size())) return end_input_at_run();
    run = lead == count ? run + count : trailing_run(p, count);
    if (lf) {
      cursor = int(lf - buffer) + 1;
      return;
    }
    cursor = length;
  }
}

// Collects the next piece of the current line's data: the run held over,
// then the bytes that follow, up to the line's end or a full piece.  False
// when the input ends before any data of a first piece.
bool stream::collect_piece(std::string_view* out) {
  std::memmove(piece, piece + held_from, size_t(held));
  size_t n = size_t(held);
  size_t run = n;  // the run of Ctrl-Z and NUL bytes that ends the piece
  held = 0;
  for (;;) {
    if (cursor == length && !fill()) {
      // A run at the very end of the input is not read.
      n -= run;
      if (n == 0 && !line_open) return false;
      return give_last_piece(int(n), out);
    }
    const char* p = buffer + cursor;
    const char* stop = p + std::min(size_t(length - cursor), size_t(LINE_PIECE_SIZE) - n);
    const char* cut = first_line_break(p, stop);
    size_t count = size_t(cut - p);
    size_t lead = leading_run(p, count);
    if (run + lead >= size_t(block_size())) {
      n -= run;
      end_input_at_run();
      if (n == 0 && !line_open) return false;
      return give_last_piece(int(n), out);
    }
    run = lead == count ? run + count : trailing_run(p, count);
    std::memcpy(piece + n, p, count);
    n += count;
    cursor = int(cut - buffer);
    if (cut < stop) {
      // The data end at this CR or LF; a run before it is data.
      ++cursor;
      if (*cut == '\r') pass_to_line_feed();
      return give_last_piece(int(n), out);
    }
    if (n == size_t(LINE_PIECE_SIZE)) {
      // A full piece: what stands before a run at its end is given.
      held_from = int(n - run);
      held = int(run);
      *out = std::string_view(piece, n - run);
      line_open = true;
      if (!out->empty()) last_data_byte = static_cast<unsigned char>(out->back());
      return true;
    }
  }
}

bool stream::next_block_line(std::string_view* line) {
  forget_line();
  if (cursor == length && !fill()) return false;
  const char* start = buffer + cursor;
  const char* end = buffer + length;
  // A line within the block: its data ends at its first CR or LF, and the
  // line at its LF, most often straight after a CR.
  const char* cut = first_line_break(start, end);
  const char* lf = cut;
  if (cut < end && *cut == '\r')
    lf = cut + 1 < end && cut[1] == '\n'
             ? cut + 1
             : static_cast<const char*>(std::memchr(cut + 1, '\n', size_t(end - cut - 1)));
  if (lf != nullptr && lf < end) {
    *line = std::string_view(start, size_t(cut - start));
    cursor = int(lf - buffer) + 1;
    line_data_ends(*line);
    return true;
  }
  return collect_piece(line);
}

void stream::next_piece(std::string_view* line) {
  if (!line_open) {
    *line = {};
    return;
  }
  collect_piece(line);
}

void stream::pass_rest_of_line() {
  std::string_view ignored;
  while (line_open) collect_piece(&ignored);
}

bool stream::next_line(std::string_view* line) {
  last_used = this;
  last_operation = io_operation::read;
  pass_rest_of_line();
  switch (kind) {
    case stream_kind::null:
    case stream_kind::error_output:
      return false;
    case stream_kind::console:
      if (current_session().input_is_terminal) {
        forget_line();
        return next_console_line(line);
      }
      // Redirected answers: read like a file.
      return next_block_line(line);
    case stream_kind::disk:
      break;
  }
  if (end_of_file_read) read_error(6405);
  if (writing) {
    flush(io_operation::write);
    writing = false;
    block_start += length;  // reading goes on where the writing ended
    length = cursor = 0;
    input_ended = false;
  }
  if (!next_block_line(line)) {
    end_of_file_read = true;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- writing

void stream::flush(io_operation operation) {
  platform& sys = platform_after_blocks_written();
  const char* data = buffer;
  int left = length;
  while (left > 0) {
    long n = sys.write(handle, data, size_t(left));
    if (n == -EINTR) continue;
    if (n <= 0) {
      // What was stored stays; the rest is dropped with the stop.
      length = 0;
      write_error_stop(n, operation, name);
    }
    data += n;
    left -= int(n);
  }
  block_start += length;
  length = 0;
}

// A write to a file whose writing flag is clear cuts it off at the
// current position first.
void stream::start_writing() {
  if (end_of_file_read) read_error(6405);
  int64_t position = block_start + cursor;
  if (access == file_access::read_only) io_error_stop(6421, io_operation::write, name);
  platform& sys = platform_after_blocks_written();
  stop_reading_ahead(*this);
  // A device or a pipe under a file name has nothing to cut.
  int r = sys.truncate(handle, position);
  if (r == -EINVAL) r = 0;
  if (r == 0) r = sys.seek(handle, position);
  if (r == -ESPIPE) r = 0;
  if (r < 0) write_error_stop(r, io_operation::write, name);
  block_start = position;
  length = cursor = 0;
  input_ended = false;
  forget_line();
  writing = true;
}

void stream::put(std::string_view bytes) {
  if (!writing) start_writing();
  while (!bytes.empty()) {
    size_t room = size_t(FILE_BLOCK_SIZE - length);
    size_t n = bytes.size() < room ? bytes.size() : room;
    std::memcpy(buffer + length, bytes.data(), n);
    length += int(n);
    bytes.remove_prefix(n);
    if (length == FILE_BLOCK_SIZE) write_out_full_block();
  }
}

// A full block of a long ordinary file is handed to the second thread;
// any other is written here.
void stream::write_out_full_block() {
  const void* owner = behind.pending_owner();
  if (second_threads_allowed() && ordinary && block_start >= WRITE_BEHIND_FROM &&
      (owner == nullptr || owner == this)) {
    bool handed;
    try {
      handed = behind.hand_over(*current_session().sys, handle, this, buffer, size_t(length));
    } catch (const std::system_error&) {
      // No second thread to be had (none runs yet): the block is written
      // here.
      return flush(io_operation::write);
    } catch (const std::bad_alloc&) {
      return flush(io_operation::write);
    }
    if (!handed) wait_for_blocks_written_behind();  // an earlier block failed: its stop
    block_start += length;
    length = 0;
    return;
  }
  flush(io_operation::write);
}

void stream::write_record(std::string_view record) {
  last_used = this;
  last_operation = io_operation::write;
  switch (kind) {
    case stream_kind::console:
      write_console_record(record);
      return;
    case stream_kind::null:
      return;
    case stream_kind::error_output:
      write_error_device_record(record);
      return;
    case stream_kind::disk:
      break;
  }
  wait_for_blocks_of_other_streams(*this);
  // Fast path: the whole record and its line end fit in the block.
  if (writing && length + record.size() + 2 < size_t(FILE_BLOCK_SIZE)) {
    std::memcpy(buffer + length, record.data(), record.size());
    length += int(record.size());
    buffer[length++] = '\r';
    buffer[length++] = '\n';
    return;
  }
  put(record);
  put("\r\n");
}

// ------------------------------------------------------ lines and records

bool read_text_line_or_end(stream& s, std::span<char> text) {
  stream& t = resolve_console(s);
  t.begin_read();
  std::string_view piece;
  if (!t.next_line(&piece)) return false;
  size_t n = 0;
  for (;;) {
    size_t taken = std::min(piece.size(), text.size() - n);
    std::memcpy(text.data() + n, piece.data(), taken);
    n += taken;
    if (n == text.size() || !t.line_open) break;
    t.next_piece(&piece);
  }
  std::memset(text.data() + n, ' ', text.size() - n);
  t.end_read();  // the rest of the line is passed over
  return true;
}

void read_text_line(stream& s, std::span<char> text) {
  if (!read_text_line_or_end(s, text)) resolve_console(s).read_error(6501);
}

void write_record(stream& s, std::string_view record) { resolve_console(s).write_record(record); }

void begin_record(stream& s, std::string_view first) {
  stream& t = resolve_console(s);
  session& session = current_session();
  switch (t.kind) {
    case stream_kind::console:
      if (session.open_line_mark) write_console_bytes("\r\n");
      if (!first.empty()) write_console_bytes(first.substr(1));
      return;
    case stream_kind::error_output:
      if (session.error_line_mark) write_quietly(platform::ERROR_OUTPUT, "\r\n");
      if (!first.empty()) write_quietly(platform::ERROR_OUTPUT, first.substr(1));
      return;
    case stream_kind::null:
      return;
    case stream_kind::disk:
      break;
  }
  wait_for_blocks_of_other_streams(t);
  t.put(first);
}

void continue_record(stream& s, std::string_view piece) {
  stream& t = resolve_console(s);
  switch (t.kind) {
    case stream_kind::console:
      write_console_bytes(piece);
      return;
    case stream_kind::error_output:
      write_quietly(platform::ERROR_OUTPUT, piece);
      return;
    case stream_kind::null:
      return;
    case stream_kind::disk:
      break;
  }
  wait_for_blocks_of_other_streams(t);
  t.put(piece);
}

void end_record(stream& s) {
  stream& t = resolve_console(s);
  switch (t.kind) {
    case stream_kind::console:
      current_session().open_line_mark = true;
      return;
    case stream_kind::error_output:
      current_session().error_line_mark = true;
      return;
    case stream_kind::null:
      return;
    case stream_kind::disk:
      break;
  }
  wait_for_blocks_of_other_streams(t);
  t.put("\r\n");
}

std::string_view stream_name(const stream& s) { return s.name; }

bool is_ordinary_file(const stream& s) { return s.kind == stream_kind::disk && s.ordinary; }

line_source& as_source(stream& s) { return resolve_console(s); }
record_sink& as_sink(stream& s) { return resolve_console(s); }

}  // namespace ftx
