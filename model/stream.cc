#include "model/stream.h"

#include <emmintrin.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <string>

#include "model/read_ahead.h"
#include "model/runtime.h"
#include "model/session.h"
#include "model/stop.h"
#include "model/write_behind.h"

namespace ftx {

namespace {

enum class stream_kind { console, error_device, null_device, disk };

constexpr int MAX_OPEN_FILES = 32;

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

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

// The data of a line: up to its first CR.
std::string_view cut_at_cr(std::string_view raw) {
  size_t cr = raw.find('\r');
  return cr == std::string_view::npos ? raw : raw.substr(0, cr);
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

// The longest piece of a line's data given at once.  A longer line is
// given in pieces, so that a line of any length is read in bounded memory.
constexpr int LINE_PIECE_SIZE = 4096;

}  // namespace

class stream final : public line_source, public record_sink {
 public:
  stream_kind kind = stream_kind::disk;
  bool in_use = false;
  std::string name;
  // Disk files.
  int handle = -1;
  file_access access = file_access::read_write;
  file_identity identity;
  bool has_identity = false;
  // An ordinary file on disk: its full blocks may be written behind, and
  // it is read while blocks of another file are on their way.
  bool regular = false;
  bool writing = false;
  bool end_seen = false;
  // The block buffer: while writing, `length` bytes pending from file
  // offset `block_start`; while reading, `length` bytes fetched from
  // `block_start`, of which `cursor` have been used.
  char buffer[FILE_BLOCK_SIZE];
  int64_t block_start = 0;
  int length = 0;
  int cursor = 0;
  bool input_ended = false;
  // The data of a line that spans blocks, collected here piece by piece.
  // A run of Ctrl-Z and NUL bytes at the end of a piece is held back
  // (`held` bytes from `held_from`) until what follows it shows whether
  // it belongs to the line.
  char piece[LINE_PIECE_SIZE];
  int held_from = 0;
  int held = 0;
  // Whether the data of the current line may go on past the piece given,
  // and the last byte of its data given so far (-1 for none).
  bool line_open = false;
  int last_data_byte = -1;

  // line_source
  void begin_read() override;
  bool next_line(std::string_view* line) override;
  bool line_goes_on() const override { return line_open; }
  void next_piece(std::string_view* piece) override;
  void end_read() override;
  [[noreturn]] void read_error(int number) override {
    // The line the read stopped in is read to its end first: a failure
    // to read it, or (at the console) its Ctrl-Z, is the stop.
    pass_rest_of_line();
    io_error_stop(number, io_operation::read, name);
  }
  // record_sink
  void write_record(std::string_view record) override;

  void put(std::string_view bytes);
  void write_out_full_block();
  void flush(io_operation operation);
  void start_writing();
  int block_size() const;
  bool fill();
  bool next_console_line(std::string_view* line);
  bool next_block_line(std::string_view* line);
  bool collect_piece(std::string_view* out);
  bool give_last_piece(int size, std::string_view* out);
  void line_data_ends(std::string_view last);
  void pass_to_line_feed();
  void pass_rest_of_line();
  void end_input_at_run();
  void forget_line();
};

namespace {

stream console_stream;
stream file_table[MAX_OPEN_FILES];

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
const stream* last_used = &console_stream;
io_operation last_operation = io_operation::read;

// Before anything else uses the position of the file of `s`.
void stop_reading_ahead(const stream& s) {
  if (ahead.owner() == &s) ahead.stop();
}

// Settles the blocks on their way before `s` changes: what the closing
// of a stop writes out of any other file must be what it held when the
// blocks were handed over.
void settle_before_change(const stream& s) {
  const void* owner = behind.pending_owner();
  if (owner != nullptr && owner != &s) settled_platform();
}

stream& target_of(stream& s) {
  return s.kind == stream_kind::console ? console_stream : s;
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

// The stop for a write that failed with `error` (-errno).
[[noreturn]] void write_error_stop(long error, io_operation operation, std::string_view name) {
  io_error_stop(write_error_number(error), operation, name, write_error_cause(error));
}

int open_error_number(int error) {
  switch (-error) {
    case ENOENT:
    case ENOTDIR: return 6416;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case ELOOP: return 6414;
    case EMFILE:
    case ENFILE: return 6417;
    case EEXIST: return 6415;
    case ENOMEM: return 6700;
  }
  return 6412;
}

}  // namespace

platform& settled_platform() {
  platform& sys = *current_session().sys;
  write_behind::failure failure = behind.settle();
  if (failure.owner != nullptr) {
    // The stop that the write of the failed block would have given.
    stream& s = *static_cast<stream*>(const_cast<void*>(failure.owner));
    s.length = 0;
    write_error_stop(failure.error, io_operation::write, s.name);
  }
  return sys;
}

void finish_io_threads() {
  ahead.stop();
  behind.finish();
}

void write_quietly(int handle, std::string_view data) {
  platform& sys = settled_platform();
  while (!data.empty()) {
    long n = sys.write(handle, data.data(), data.size());
    if (n <= 0) return;
    data.remove_prefix(size_t(n));
  }
}

void write_console_bytes(std::string_view data) {
  platform& sys = settled_platform();
  while (!data.empty()) {
    long n = sys.write(platform::STANDARD_OUTPUT, data.data(), data.size());
    if (n <= 0) write_error_stop(n, io_operation::write, "CON");
    data.remove_prefix(size_t(n));
  }
}

void write_console_record(std::string_view record) {
  session& s = current_session();
  char bytes[2 + 1 + 256];
  std::string_view shown = record.empty() ? record : record.substr(1);
  if (shown.size() + 2 > sizeof bytes) {  // never for free-form records
    if (s.open_line_mark) write_console_bytes("\r\n");
    write_console_bytes(shown);
  } else {
    size_t n = 0;
    if (s.open_line_mark) bytes[n++] = '\r', bytes[n++] = '\n';
    std::memcpy(bytes + n, shown.data(), shown.size());
    write_console_bytes(std::string_view(bytes, n + shown.size()));
  }
  s.open_line_mark = true;
}

// ---------------------------------------------------------------- reading

int stream::block_size() const {
  return kind == stream_kind::disk ? FILE_BLOCK_SIZE : CONSOLE_BLOCK_SIZE;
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
    platform& sys = regular ? *current_session().sys : settled_platform();
    do {
      n = sys.read(fd, buffer, size_t(block_size()));
    } while (n == -EINTR);
    if (n > 0 && second_threads_allowed() && regular && block_start >= READ_AHEAD_FROM &&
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

// The last piece of the line's data, the first `size` bytes collected;
// false when the line has no data and none of it was given before.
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

// Passes over the rest of the current line, its line end included.
void stream::pass_rest_of_line() {
  std::string_view ignored;
  while (line_open) collect_piece(&ignored);
}

// One typed line from a terminal.
bool stream::next_console_line(std::string_view* line) {
  platform& sys = settled_platform();
  long n;
  do {
    n = sys.read(platform::STANDARD_INPUT, buffer, CONSOLE_BLOCK_SIZE);
  } while (n == -EINTR);
  if (n < 0) read_error(6500);
  if (n == 0) return false;
  std::string_view typed(buffer, size_t(n));
  size_t lf = typed.find('\n');
  if (lf == std::string_view::npos) {
    if (n == CONSOLE_BLOCK_SIZE) read_error(6407);
  } else {
    typed = typed.substr(0, lf);
  }
  if (typed.size() > size_t(MAX_TYPED_LINE_LENGTH)) read_error(6407);
  if (!typed.empty() && typed.back() == 26) read_error(6501);  // Ctrl-Z: end of input
  *line = cut_at_cr(typed);
  return true;
}

bool stream::next_line(std::string_view* line) {
  last_used = this;
  last_operation = io_operation::read;
  pass_rest_of_line();
  switch (kind) {
    case stream_kind::null_device:
    case stream_kind::error_device:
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
  if (end_seen) read_error(6405);
  if (writing) {
    flush(io_operation::write);
    writing = false;
    block_start += length;  // reading goes on where the writing ended
    length = cursor = 0;
    input_ended = false;
  }
  if (!next_block_line(line)) {
    end_seen = true;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- writing

void stream::flush(io_operation operation) {
  platform& sys = settled_platform();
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
  if (end_seen) read_error(6405);
  int64_t position = block_start + cursor;
  if (access == file_access::read_only) io_error_stop(6421, io_operation::write, name);
  platform& sys = settled_platform();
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
  if (second_threads_allowed() && regular && block_start >= WRITE_BEHIND_FROM &&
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
    if (!handed) settled_platform();  // an earlier block failed: its stop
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
    case stream_kind::null_device:
      return;
    case stream_kind::error_device: {
      session& s = current_session();
      if (s.error_line_mark) write_quietly(platform::ERROR_OUTPUT, "\r\n");
      if (!record.empty()) write_quietly(platform::ERROR_OUTPUT, record.substr(1));
      s.error_line_mark = true;
      return;
    }
    case stream_kind::disk:
      break;
  }
  settle_before_change(*this);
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

// ---------------------------------------------------------------- opening

namespace {

// The last component of a name: after its last ':', '\' or '/'.
std::string_view last_component(std::string_view name) {
  size_t cut = name.find_last_of(":\\/");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// The full path of a name in '\' form with '.' and '..' resolved, or ""
// when it cannot be formed.
std::string full_path(std::string_view name) {
  std::string path;
  if (name.empty() || (name[0] != '/' && name[0] != '\\')) {
    path = settled_platform().current_directory();
    if (path.empty()) return "";
    path += '/';
  }
  path += name;
  std::string result;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find_first_of("/\\", i);
    if (j == std::string::npos) j = path.size();
    std::string_view part(path.data() + i, j - i);
    if (part == "..") {
      size_t cut = result.find_last_of('\\');
      result.resize(cut == std::string::npos ? 0 : cut);
    } else if (!part.empty() && part != ".") {
      result += '\\';
      result += part;
    }
    i = j + 1;
  }
  if (result.empty()) result = "\\";
  if (result.size() > 80) return "";
  return result;
}

bool same_file_name(std::string_view a, std::string_view b) {
  if (!same_letters(last_component(a), last_component(b))) return false;
  std::string full_a = full_path(a), full_b = full_path(b);
  if (full_a.empty() || full_b.empty()) return same_letters(a, b);
  return same_letters(full_a, full_b);
}

// The device a name denotes, judged by its part before its last point.
bool device_of(std::string_view name, stream_kind* kind, std::string_view* device,
               bool* exists) {
  size_t point = name.rfind('.');
  std::string_view base = point == std::string_view::npos ? name : name.substr(0, point);
  static constexpr std::string_view ABSENT[] = {"PRN",  "LPT1", "LPT2", "LPT3",
                                                 "LPT4", "AUX",  "COM1", "LINE"};
  *device = base;
  *exists = true;
  if (same_letters(base, "CON") || same_letters(base, "USER")) {
    *kind = stream_kind::console;
  } else if (same_letters(base, "ERR")) {
    *kind = stream_kind::error_device;
  } else if (same_letters(base, "NUL")) {
    *kind = stream_kind::null_device;
  } else {
    for (std::string_view absent : ABSENT)
      if (same_letters(base, absent)) {
        *exists = false;
        return true;
      }
    return false;
  }
  return true;
}

stream& free_entry(std::string_view name) {
  for (stream& s : file_table)
    if (!s.in_use) return s;
  io_error_stop(6417, io_operation::open, name);
}

// Tries the accesses in turn: reading and writing, reading only, writing
// only; a handle or the last failure.  `only_reads` leaves out the first:
// a pipe held open for writing too would have its reader among its
// writers, and its end would never come.
int open_three_ways(platform& sys, const std::string& path, bool create, bool only_reads,
                    file_access* access) {
  int result = 0;
  for (file_access a : {file_access::read_write, file_access::read_only, file_access::write_only}) {
    if (only_reads && a == file_access::read_write) continue;
    result = create ? sys.create_new(path, a) : sys.open_existing(path, a);
    if (result >= 0) {
      *access = a;
      return result;
    }
    if (result != -EACCES && result != -EPERM && result != -EROFS && result != -ETXTBSY)
      return result;
  }
  return result;
}

stream& open_named_unguarded(std::string_view given, bool create) {
  if (given.size() > size_t(MAX_NAME_LENGTH)) given = given.substr(0, MAX_NAME_LENGTH);
  size_t first = given.find_first_not_of(' ');
  std::string_view name = first == std::string_view::npos ? std::string_view()
                          : given.substr(first, given.find_last_not_of(' ') - first + 1);
  platform& sys = settled_platform();

  stream_kind kind = stream_kind::disk;
  std::string_view device;
  bool device_exists = true;
  bool is_device = device_of(name, &kind, &device, &device_exists);
  if (is_device) name = device;
  if (is_device && !device_exists) io_error_stop(6416, io_operation::open, name);

  // The already-open refusal: by name, and by the file on disk.
  file_identity wanted;
  int found = is_device ? -ENOENT : sys.identity(std::string(name), &wanted);
  if (kind != stream_kind::null_device) {
    for (const stream& open : file_table) {
      if (!open.in_use || open.kind == stream_kind::null_device) continue;
      if (same_file_name(open.name, name) ||
          (found == 0 && open.has_identity && open.identity == wanted))
        io_error_stop(6413, io_operation::open, name);
    }
  }

  stream& s = free_entry(name);
  s.kind = kind;
  s.name.assign(name);
  s.handle = -1;
  s.has_identity = false;
  s.regular = false;
  s.writing = false;
  s.end_seen = false;
  s.block_start = 0;
  s.length = s.cursor = 0;
  s.input_ended = false;
  s.forget_line();
  if (!is_device) {
    bool creating = create && sys.exists(s.name) == -ENOENT;
    // A name that is there but leads to no file is a symbolic link to a
    // missing one: no file is created at the place it points to.
    if (create && !creating && found == -ENOENT)
      io_error_stop(6416, io_operation::open, name, io_cause::dangling_link);
    // A model that is no ordinary file (a pipe, a device) is only read.
    bool only_reads = !create && !sys.is_regular_file(s.name);
    int handle = open_three_ways(sys, s.name, creating, only_reads, &s.access);
    if (handle < 0) io_error_stop(open_error_number(handle), io_operation::open, name);
    s.handle = handle;
    s.has_identity = sys.identity(handle, &s.identity) == 0;
    s.regular = sys.is_regular_file(handle);
    s.writing = creating;  // a new file's first write cuts nothing
  }
  s.in_use = true;
  return s;
}

// The opening; memory running out for its names is the stop of the open.
stream& open_named(std::string_view given, bool create) {
  try {
    return open_named_unguarded(given, create);
  } catch (const std::bad_alloc&) {
    io_error_stop(6700, io_operation::open, given.substr(0, size_t(MAX_NAME_LENGTH)));
  }
}

}  // namespace

void out_of_memory_stop() { io_error_stop(6700, last_operation, last_used->name); }

stream& console() { return console_stream; }

stream& open_must_exist(std::string_view name) { return open_named(name, false); }

stream& open_create_or_overwrite(std::string_view name) { return open_named(name, true); }

// ------------------------------------------------------ lines and records

bool read_text_line_or_end(stream& s, std::span<char> text) {
  stream& t = target_of(s);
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
  if (!read_text_line_or_end(s, text)) target_of(s).read_error(6501);
}

void write_text_line(stream& s, std::string_view text) { target_of(s).write_record(text); }

void write_record(stream& s, std::string_view record) { target_of(s).write_record(record); }

void begin_text_line(stream& s, std::string_view first) {
  stream& t = target_of(s);
  session& session = current_session();
  switch (t.kind) {
    case stream_kind::console:
      if (session.open_line_mark) write_console_bytes("\r\n");
      if (!first.empty()) write_console_bytes(first.substr(1));
      return;
    case stream_kind::error_device:
      if (session.error_line_mark) write_quietly(platform::ERROR_OUTPUT, "\r\n");
      if (!first.empty()) write_quietly(platform::ERROR_OUTPUT, first.substr(1));
      return;
    case stream_kind::null_device:
      return;
    case stream_kind::disk:
      break;
  }
  settle_before_change(t);
  t.put(first);
}

void continue_text_line(stream& s, std::string_view piece) {
  stream& t = target_of(s);
  switch (t.kind) {
    case stream_kind::console:
      write_console_bytes(piece);
      return;
    case stream_kind::error_device:
      write_quietly(platform::ERROR_OUTPUT, piece);
      return;
    case stream_kind::null_device:
      return;
    case stream_kind::disk:
      break;
  }
  settle_before_change(t);
  t.put(piece);
}

void end_text_line(stream& s) {
  stream& t = target_of(s);
  switch (t.kind) {
    case stream_kind::console:
      current_session().open_line_mark = true;
      return;
    case stream_kind::error_device:
      current_session().error_line_mark = true;
      return;
    case stream_kind::null_device:
      return;
    case stream_kind::disk:
      break;
  }
  settle_before_change(t);
  t.put("\r\n");
}

namespace {

void release(stream& s) {
  platform& sys = settled_platform();
  stop_reading_ahead(s);
  s.in_use = false;
  if (s.kind == stream_kind::disk) {
    sys.close(s.handle);
    s.handle = -1;
  } else if (s.kind == stream_kind::error_device) {
    session& session = current_session();
    if (session.error_line_mark) {
      session.error_line_mark = false;
      write_quietly(platform::ERROR_OUTPUT, "\r\n");
    }
  }
  s.forget_line();
}

}  // namespace

void close_file(stream& s) {
  if (&s == &console_stream) return;
  if (s.kind == stream_kind::disk && s.writing) s.flush(io_operation::close);
  release(s);
}

void close_file_deleting(stream& s) {
  if (&s == &console_stream) return;
  bool disk = s.kind == stream_kind::disk;
  std::string name = s.name;
  settled_platform();  // the blocks already handed over are written
  s.length = 0;        // pending output is not written out
  release(s);
  if (!disk) return;
  int r = settled_platform().remove(name);
  if (r < 0 && r != -ENOENT) io_error_stop(6404, io_operation::close, name);
}

std::string_view stream_name(const stream& s) { return s.name; }

bool is_ordinary_file(const stream& s) { return s.kind == stream_kind::disk && s.regular; }

line_source& as_source(stream& s) { return target_of(s); }
record_sink& as_sink(stream& s) { return target_of(s); }

// ------------------------------------------------------ end of the program

void close_all_files() {
  platform& sys = settled_platform();
  for (stream& s : file_table) {
    if (!s.in_use) continue;
    // Leave the table first, so that the closing of a failing write-out
    // goes on with the files after it.
    s.in_use = false;
    if (s.kind == stream_kind::disk && s.writing) {
      const char* data = s.buffer;
      int left = s.length;
      s.length = 0;
      while (left > 0) {
        long n = sys.write(s.handle, data, size_t(left));
        if (n == -EINTR) continue;
        if (n <= 0) {
          sys.close(s.handle);
          s.handle = -1;
          write_error_stop(n, io_operation::close, s.name);
        }
        data += n;
        left -= int(n);
      }
    }
    release(s);
  }
}

void reset_file_table() {
  for (stream& s : file_table) {
    s.in_use = false;
    s.handle = -1;
    s.length = s.cursor = 0;
  }
  console_stream.kind = stream_kind::console;
  console_stream.name = "CON";
  console_stream.in_use = true;
  console_stream.block_start = 0;
  console_stream.length = console_stream.cursor = 0;
  console_stream.input_ended = false;
  console_stream.forget_line();
  last_used = &console_stream;
  last_operation = io_operation::read;
}

}  // namespace ftx
