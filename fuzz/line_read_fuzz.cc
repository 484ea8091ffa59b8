// The one-pass line readers against the general free-form read and write
// on the same line.  The first byte gives how many integers are asked of
// read_plain_integers (1 to 16); the rest, up to its first line end, is
// the line.  A line that read_written_reals takes reads as the same three
// reals, bit for bit, through free_form_read; one taken as written is, byte
// for byte, free_form_write's record of those reals.  A line
// that read_plain_integers takes reads as the same integers.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/program_runs.h"
#include "model/free_form_read.h"
#include "model/free_form_write.h"
#include "model/record_sink.h"
#include "model/single_line_source.h"
#include "model/written_records.h"

namespace {

using namespace ftx;
using ftx::fuzzing::check;

struct record_text : record_sink {
  std::string text;
  void write_record(std::string_view record) override { text += record; }
};

// What the general read gives for the line; set in the run of the read.
std::string_view the_line;
float general_reals[3];
int32_t general_integers[16];
int integer_targets = 0;

void read_reals() {
  real x, y, z;
  x = real::exactly(-1.0f);
  y = real::exactly(-2.0f);
  z = real::exactly(-3.0f);
  single_line_source source(the_line, "LINE");
  free_form_read(source, x, y, z);
  general_reals[0] = x.value();
  general_reals[1] = y.value();
  general_reals[2] = z.value();
}

void read_integers() {
  single_line_source source(the_line, "LINE");
  free_form_reader reader(source);
  for (int i = 0; i < integer_targets; ++i) reader.read(general_integers[i]);
  reader.finish();
}

// The general read in the frame of a run, so that its stops end the run.
int general_read(void (*body)()) {
  ftx::testing::memory_platform sys;
  return ftx::run_program(sys, {}, body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1);
  line = line.substr(0, line.find_first_of("\r\n"));
  the_line = line;

  float values[3];
  bool as_written = false;
  if (read_written_reals(line, values, &as_written)) {
    check(general_read(read_reals) == 0, "a line of written reals stops the general read");
    check(std::memcmp(values, general_reals, sizeof values) == 0,
          "written reals read otherwise than by the general read");
    record_text record;
    free_form_write(record, {values[0], values[1], values[2]});
    if (as_written) check(record.text == line, "a line taken as written is not the written record");
  }

  int room = 1 + data[0] % 16;
  int32_t integers[16];
  int count = read_plain_integers(line, integers, room);
  if (count > 0) {
    integer_targets = count < room ? count : room;
    check(general_read(read_integers) == 0, "a line of plain integers stops the general read");
    check(std::memcmp(integers, general_integers, sizeof(int32_t) * size_t(integer_targets)) == 0,
          "plain integers read otherwise than by the general read");
  }
  return 0;
}
