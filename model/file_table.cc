#include "model/file_table.h"

#include <cerrno>
#include <new>
#include <string>

#include "model/device_names.h"
#include "model/file_names.h"
#include "model/session.h"
#include "model/stream.h"

namespace ftx {

namespace {

constexpr int MAX_OPEN_FILES = 32;

stream file_table[MAX_OPEN_FILES];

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

stream_kind kind_of(device d) {
  switch (d) {
    case device::console: return stream_kind::console;
    case device::error_output: return stream_kind::error_output;
    case device::null: return stream_kind::null;
    case device::none:
    case device::absent: break;
  }
  return stream_kind::disk;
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
  std::string_view name = opened_name(given);
  platform& sys = platform_after_blocks_written();

  device named = device_named(name);
  bool is_device = named != device::none;
  if (is_device) name = device_part(name);
  if (named == device::absent) io_error_stop(6416, io_operation::open, name);
  stream_kind kind = kind_of(named);

  // The already-open refusal: by name, and by the file on disk.
  file_identity wanted;
  int found = is_device ? -ENOENT : sys.identity(std::string(name), &wanted);
  if (kind != stream_kind::null) {
    for (const stream& open : file_table) {
      if (!open.in_use || open.kind == stream_kind::null) continue;
      if (same_file_name(open.name, name, sys) ||
          (found == 0 && open.has_identity && open.identity == wanted))
        io_error_stop(6413, io_operation::open, name);
    }
  }

  stream& s = free_entry(name);
  s.kind = kind;
  s.name.assign(name);
  s.handle = -1;
  s.has_identity = false;
  s.ordinary = false;
  s.writing = false;
  s.end_of_file_read = false;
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
    bool only_reads = !create && !sys.is_ordinary_file(s.name);
    int handle = open_three_ways(sys, s.name, creating, only_reads, &s.access);
    if (handle < 0) io_error_stop(open_error_number(handle), io_operation::open, name);
    s.handle = handle;
    s.has_identity = sys.identity(handle, &s.identity) == 0;
    s.ordinary = sys.is_ordinary_file(handle);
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

void release(stream& s) {
  platform& sys = platform_after_blocks_written();
  stop_reading_ahead(s);
  s.in_use = false;
  if (s.kind == stream_kind::disk) {
    sys.close(s.handle);
    s.handle = -1;
  } else if (s.kind == stream_kind::error_output) {
    session& session = current_session();
    if (session.error_line_mark) {
      session.error_line_mark = false;
      write_quietly(platform::ERROR_OUTPUT, "\r\n");
    }
  }
  s.forget_line();
}

}  // namespace

stream& open_must_exist(std::string_view name) { return open_named(name, false); }

stream& open_create_or_overwrite(std::string_view name) { return open_named(name, true); }

void close_file(stream& s) {
  if (&s == &console()) return;
  if (s.kind == stream_kind::disk && s.writing) s.flush(io_operation::close);
  release(s);
}

void close_file_deleting(stream& s) {
  if (&s == &console()) return;
  bool disk = s.kind == stream_kind::disk;
  std::string name = s.name;
  wait_for_blocks_written_behind();
  s.length = 0;  // pending output is not written out
  release(s);
  if (!disk) return;
  int r = platform_after_blocks_written().remove(name);
  if (r < 0 && r != -ENOENT) io_error_stop(6404, io_operation::close, name);
}

void close_all_files() {
  platform& sys = platform_after_blocks_written();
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
}

}  // namespace ftx
