/*
 * Checks the table of device names, then opens devices by name in an in-memory run and follows
 * what is written and read to the platform's streams.
 */
#include "model/device_names.h"

#include <gtest/gtest.h>

#include <string>

#include "model/stream.h"
#include "tests/memory_platform.h"
#include "tests/program_run.h"

namespace ftx {
namespace {

using testing::memory_platform;
using testing::run_in_memory;

TEST(DeviceNamesTest, DeviceOfAName) {
  struct device_case {
    const char* name;
    device named;
    const char* part;
  };
  // The comparison is with the whole part before the last point, so CONSOLE, DIR/CON and COM1.X.Y
  // are files on disk.
  const device_case cases[] = {
      {"CON", device::console, "CON"},
      {"con.ftx", device::console, "con"},
      {"User", device::console, "User"},
      {"ERR.FTX", device::error_output, "ERR"},
      {"nul", device::null, "nul"},
      {"PRN.FTX", device::absent, "PRN"},
      {"lpt4", device::absent, "lpt4"},
      {"COM1.X.Y", device::none, "COM1.X"},
      {"CONSOLE", device::none, "CONSOLE"},
      {"DIR/CON", device::none, "DIR/CON"},
      {"MODEL.FTX", device::none, "MODEL"},
      {"", device::none, ""},
  };
  for (const device_case& c : cases) {
    EXPECT_EQ(device_named(c.name), c.named) << c.name;
    EXPECT_EQ(device_part(c.name), c.part) << c.name;
  }
}

// Carries the text read inside the run out to the test.
std::string seen;

TEST(DeviceNamesTest, DevicesOpenedByName) {
  memory_platform m;
  m.standard_input = "typed\n";
  seen.clear();
  auto r = run_in_memory(m, [] {
    // The blanks around the name and its extension do not count: stream_name gives con below.
    stream& out = open_create_or_overwrite("  con.ftx  ");
    write_record(out, " to the console");
    stream& nul = open_create_or_overwrite("NUL");
    write_record(nul, " nothing");
    char line[5];
    // NUL is at its end at once and takes nothing from standard input, so the console read below
    // still gets the typed line.
    EXPECT_FALSE(read_text_line_or_end(nul, line));
    stream& err = open_create_or_overwrite("ERR.FTX");
    write_record(err, " to the error output");
    close_file(err);
    read_text_line(out, line);
    seen.assign(line, sizeof line);
    seen += stream_name(out);
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(seen, "typedcon");
  EXPECT_EQ(r.standard_output, "to the console\r\nStop - Program terminated.\r\n\r\n");
  EXPECT_EQ(r.error_output, "to the error output\r\n");
  // None of the three openings made a file.
  EXPECT_TRUE(m.files.empty());
}

}  // namespace
}  // namespace ftx
