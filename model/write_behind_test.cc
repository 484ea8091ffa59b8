#include "model/write_behind.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

#include "model/free_form_write.h"
#include "model/session.h"
#include "model/stop.h"
#include "model/stream.h"
#include "tests/memory_platform.h"
#include "tests/program_run.h"

namespace ftx {
namespace {

using testing::memory_platform;
using testing::run_in_memory;
using testing::run_result;

// Block n of a test file: 1024 bytes that tell which block they are.
std::string block(int n) {
  std::string text = "block " + std::to_string(n) + " ";
  std::string data;
  while (data.size() < write_behind::SLOT_SIZE) data += text;
  data.resize(write_behind::SLOT_SIZE);
  return data;
}

TEST(WriteBehindTest, BlocksReachTheFileInOrder) {
  memory_platform sys;
  int handle = sys.create_new("OUT.FTX", file_access::read_write);
  int owner = 0;
  write_behind behind;
  std::string expected;
  for (int round = 0; round < 2; ++round) {
    // Many more blocks than slots; the second round after the thread ended.
    for (int n = 0; n < 1000; ++n) {
      ASSERT_TRUE(behind.hand_over(sys, handle, &owner, block(n).data(), block(n).size()));
      expected += block(n);
    }
    EXPECT_EQ(behind.pending_owner(), &owner);
    write_behind::failure failure = behind.settle();
    EXPECT_EQ(failure.owner, nullptr);
    EXPECT_EQ(behind.pending_owner(), nullptr);
    EXPECT_EQ(sys.files["OUT.FTX"], expected);
    behind.finish();
  }
}

TEST(WriteBehindTest, AFailedBlockDropsTheBlocksAfterIt) {
  memory_platform sys;
  int handle = sys.create_new("OUT.FTX", file_access::read_write);
  // Block 100 is stored in part, then the disk is full.
  sys.disk_space = 100 * 1024 + 300;
  int owner = 0;
  write_behind behind;
  std::string expected;
  int handed = 0;
  for (int n = 0; n < 300 && behind.hand_over(sys, handle, &owner, block(n).data(), 1024); ++n) {
    expected += block(n);
    ++handed;
  }
  EXPECT_GT(handed, 100);
  write_behind::failure failure = behind.settle();
  EXPECT_EQ(failure.owner, &owner);
  EXPECT_EQ(failure.error, -ENOSPC);
  EXPECT_EQ(sys.files["OUT.FTX"], expected.substr(0, 100 * 1024 + 300));

  // Once the failure is taken, blocks are written again.
  sys.disk_space = -1;
  ASSERT_TRUE(behind.hand_over(sys, handle, &owner, block(7).data(), 1024));
  EXPECT_EQ(behind.settle().owner, nullptr);
  EXPECT_EQ(sys.files["OUT.FTX"], expected.substr(0, 100 * 1024 + 300) + block(7));
}

// Whatever a run does, writing long files behind changes nothing that it
// prints or writes: each body runs with and without, on a disk that may
// fill up, and both runs must agree byte for byte.
memory_platform* run_sys;

// Records of about 40 characters: 3000 of them fill some 120 blocks.
void write_numbered(stream& s, int n) {
  free_form_write(as_sink(s), {"RECORD ", n, " OF THE LONG FILE"});
}

void long_file() {
  stream& a = open_create_or_overwrite("A.FTX");
  for (int n = 1; n <= 3000; ++n) write_numbered(a, n);
  close_file(a);
  stop_program();
}

void long_file_then_overflow() {
  stream& a = open_create_or_overwrite("A.FTX");
  for (int n = 1; n <= 3000; ++n) write_numbered(a, n);
  floating_point_error_stop(fp_error::overflow);
}

void two_files() {
  stream& a = open_create_or_overwrite("A.FTX");
  stream& b = open_create_or_overwrite("B.FTX");
  for (int n = 1; n <= 6000; ++n) {
    write_numbered(a, n);
    if (n % 3 == 0) write_numbered(b, n);
  }
  stop_program();
}

void console_between() {
  stream& a = open_create_or_overwrite("A.FTX");
  for (int n = 1; n <= 3000; ++n) {
    write_numbered(a, n);
    if (n % 250 == 0) free_form_write(as_sink(console()), {"WRITTEN ", n});
  }
  stop_program();
}

void long_file_deleted() {
  stream& a = open_create_or_overwrite("A.FTX");
  for (int n = 1; n <= 3000; ++n) write_numbered(a, n);
  close_file_deleting(a);
  stop_program();
}

void read_back_and_delete() {
  stream& a = open_create_or_overwrite("A.FTX");
  for (int n = 1; n <= 3000; ++n) write_numbered(a, n);
  rewind_file(a);
  std::string_view line;
  if (read_whole_line(a, &line)) free_form_write(as_sink(console()), {line});
  close_file_deleting(a);
  stream& b = open_create_or_overwrite("B.FTX");
  for (int n = 1; n <= 3000; ++n) write_numbered(b, n);
  stop_program();
}

struct behind_case {
  const char* name;
  void (*body)();
  long disk_space;  // -1: no limit
};

struct run_record {
  run_result result;
  std::map<std::string, std::string> files;
};

run_record run_with(const behind_case& c, bool behind) {
  memory_platform sys;
  sys.disk_space = c.disk_space;
  sys.files["A.FTX"] = "an old A.FTX, cut at the first write\r\n";
  run_sys = &sys;
  allow_writing_behind(behind);
  run_record record{run_in_memory(sys, c.body), sys.files};
  allow_writing_behind(true);
  EXPECT_EQ(sys.open_handles(), 0) << c.name;
  return record;
}

TEST(WriteBehindTest, RunsAgreeWithAndWithout) {
  const behind_case cases[] = {
      {"a long file", long_file, -1},
      {"a full disk in a long file", long_file, 90000},
      {"an overflow stop after the disk filled", long_file_then_overflow, 90000},
      {"an overflow stop with blocks on their way", long_file_then_overflow, -1},
      {"two files, the first one filling the disk", two_files, 150000},
      {"console records between the blocks", console_between, 100000},
      {"a long file deleted", long_file_deleted, -1},
      {"a long file deleted on a full disk", long_file_deleted, 90000},
      {"read back, deleted, then another file", read_back_and_delete, -1},
      {"read back, deleted, then another file on a full disk", read_back_and_delete, 100000},
  };
  for (const behind_case& c : cases) {
    run_record plain = run_with(c, false);
    run_record behind = run_with(c, true);
    EXPECT_EQ(behind.result.exit_status, plain.result.exit_status) << c.name;
    EXPECT_EQ(behind.result.standard_output, plain.result.standard_output) << c.name;
    EXPECT_EQ(behind.result.error_output, plain.result.error_output) << c.name;
    EXPECT_EQ(behind.files, plain.files) << c.name;
  }
}

TEST(WriteBehindTest, AFullDiskStopsAtTheFailedBlock) {
  // What the runs above agree on, for one case: the stop of the write.
  run_record full = run_with({"full", long_file_then_overflow, 90000}, true);
  EXPECT_EQ(full.result.exit_status, 1);
  EXPECT_EQ(full.result.error_output,
            "\r\nrun-time error F6422: WRITE(A.FTX)\r\n- no space left on device\r\n");
  EXPECT_EQ(full.files["A.FTX"].size(), 90000u);
  run_record room = run_with({"room", long_file_then_overflow, -1}, true);
  EXPECT_EQ(room.result.exit_status, 132);
  EXPECT_GT(room.files["A.FTX"].size(), size_t(100 * 1024));
}

}  // namespace
}  // namespace ftx
