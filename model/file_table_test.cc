/*
 * Runs short programs that open and close files, most on an in-memory platform and one in a real
 * directory, and checks what they leave: the exit status, the texts written, the files and the
 * open handles. A refused opening or a failed write-out is an error stop that ends the program
 * with status 1, so the checks stand after the run and not inside it. The program bodies capture
 * nothing; what they need reaches them through statics or a file-level pointer.
 */
#include "model/file_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "model/runtime.h"
#include "model/stream.h"
#include "tests/memory_platform.h"
#include "tests/program_run.h"

namespace ftx {
namespace {

using testing::memory_platform;
using testing::run_in_memory;

// Set by CloseDeleting to its own local platform, so it is good only while that test runs.
memory_platform* sys;

TEST(FileTableTest, FullDiskAtTheEndOfProgramClosing) {
  memory_platform m;
  // Too little for the record, which waits in the stream's buffer: the write fails when
  // close_all_files empties it, hence CLOSE in the error.
  m.disk_space = 10;
  auto r = run_in_memory(m, [] {
    stream& f = open_create_or_overwrite("A.FTX");
    write_record(f, " some record");
    stream& g = open_create_or_overwrite("B.FTX");
    (void)g;
    stop_program();
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.standard_output, "Stop - Program terminated.\r\n");
  EXPECT_EQ(r.error_output.substr(0, 35), "\r\nrun-time error F6422: CLOSE(A.FTX");
  // A's handle is closed before the stop is raised, B's by the stop's own closing, which passes A
  // over because its in_use is already false.
  EXPECT_EQ(m.open_handles(), 0);
  EXPECT_TRUE(m.files.count("B.FTX"));
}

TEST(FileTableTest, AlreadyOpenRefusal) {
  // For CON no identity on disk is asked for, so the names alone must match.
  const char* pairs[][2] = {
      {"MODEL.FTX", "model.ftx"},
      {"MODEL.FTX", ".\\MODEL.FTX"},
      {"MODEL.FTX", "./MODEL.FTX"},
      {"MODEL.FTX", "/work/MODEL.FTX"},
      {"MODEL.FTX", "sub/../MODEL.FTX"},
      {"CON", "con.ftx"},
  };
  for (auto& pair : pairs) {
    memory_platform m;
    m.files["MODEL.FTX"] = "x\r\n";
    static const char* second;
    static const char* first;
    // Assigned in each round: an initializer on the statics would run for the first pair only.
    first = pair[0];
    second = pair[1];
    auto r = run_in_memory(m, [] {
      open_must_exist(first);
      open_create_or_overwrite(second);
    });
    EXPECT_EQ(r.exit_status, 1) << pair[1];
    EXPECT_NE(r.error_output.find("F6413: OPEN("), std::string::npos) << pair[1];
    EXPECT_EQ(m.files["MODEL.FTX"], "x\r\n");
  }
}

TEST(FileTableTest, SameFileUnderTwoNamesOnDisk) {
  testing::scratch_directory dir;
  dir.write("MODEL.FTX", "x\r\n");
  ASSERT_EQ(link(dir.file("MODEL.FTX").c_str(), dir.file("OTHER.FTX").c_str()), 0);
  // The target is relative to the link's own directory, so it resolves wherever the test runs.
  ASSERT_EQ(symlink("MODEL.FTX", dir.file("LINKED.FTX").c_str()), 0);
  static std::string a, b;
  for (const char* name : {"OTHER.FTX", "LINKED.FTX"}) {
    a = dir.file("MODEL.FTX");
    b = dir.file(name);
    std::vector<std::string_view> none;
    int status = run_program(posix_platform(), none, [] {
      open_must_exist(a);
      open_create_or_overwrite(b);
    });
    EXPECT_EQ(status, 1) << name;
  }
  std::string content;
  dir.read("MODEL.FTX", &content);
  EXPECT_EQ(content, "x\r\n");
}

TEST(FileTableTest, OpenFailures) {
  struct open_case {
    const char* name;
    bool create;
    const char* error;
  };
  // PRN.FTX is cut to its device part before the refusal, so the error shows PRN.
  const open_case cases[] = {
      {"MISSING.FTX", false, "F6416: OPEN(MISSING.FTX)"},
      {"NODIR/OUT.FTX", true, "F6416: OPEN(NODIR/OUT.FTX)"},
      {"ADIR", false, "F6414: OPEN(ADIR)"},
      {"PRN.FTX", true, "F6416: OPEN(PRN)"},
  };
  for (const open_case& c : cases) {
    memory_platform m;
    m.directories.push_back("ADIR");
    static const open_case* current;
    current = &c;
    auto r = run_in_memory(m, [] {
      if (current->create)
        open_create_or_overwrite(current->name);
      else
        open_must_exist(current->name);
    });
    EXPECT_EQ(r.exit_status, 1) << c.name;
    EXPECT_NE(r.error_output.find(c.error), std::string::npos) << r.error_output;
  }
}

TEST(FileTableTest, TooManyOpenFiles) {
  memory_platform m;
  // Four streams are far below the table's 32 entries, so the 6417 for F3 comes from the
  // platform's limit on handles.
  m.max_open = 3;
  auto r = run_in_memory(m, [] {
    for (int i = 0; i < 5; ++i) open_create_or_overwrite("F" + std::to_string(i) + ".FTX");
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_NE(r.error_output.find("F6417: OPEN(F3.FTX)"), std::string::npos);
}

TEST(FileTableTest, CloseDeleting) {
  memory_platform m;
  sys = &m;
  auto r = run_in_memory(m, [] {
    stream& f = open_create_or_overwrite("GONE.FTX");
    write_record(f, " x");
    sys->files.erase("GONE.FTX");  // gone already: no failure
    close_file_deleting(f);
    stream& g = open_create_or_overwrite("PENDING.FTX");
    write_record(g, " pending");
    close_file_deleting(g);
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_FALSE(m.files.count("GONE.FTX"));
  EXPECT_FALSE(m.files.count("PENDING.FTX"));
}

}  // namespace
}  // namespace ftx
