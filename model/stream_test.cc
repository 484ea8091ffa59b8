/*
 * Runs small program bodies on an in-memory platform and compares what they leave behind: lines
 * read, files, exit status and error text. The first tests pin exact bytes around the 1024-byte
 * block and the 80-character line. The later ones run the same body with second threads off and
 * then on, taking the plain run as the expected result. Bodies capture nothing, so what they read
 * or need passes through variables outside them, which a test sets or clears before the run.
 */
#include "model/stream.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "model/free_form_write.h"
#include "model/runtime.h"
#include "tests/memory_platform.h"
#include "tests/program_run.h"

namespace ftx {
namespace {

using testing::memory_platform;
using testing::run_in_memory;
using testing::run_result;

// The whole data of the next line of `s`, gathered from its pieces.
bool read_whole_line(stream& s, std::string* line) {
  // Pieces are appended, so the old text must go first; at the end of the input the line stays
  // empty and the result is false.
  line->clear();
  return read_line_in_pieces(s, [line](std::string_view piece, bool) { line->append(piece); });
}

// Set before the run so that a body can look at the stored files while its own stream is still
// open.
memory_platform* sys;
std::string seen;  // what a body read, line by line, each followed by '|'

// The read fills each line with blanks to 80 characters, so the trailing blanks are stripped
// before comparing. For an empty line find_last_not_of gives npos, npos + 1 wraps to 0, and the
// whole text is erased, leaving just the '|'.
void read_lines_80() {
  stream& f = open_must_exist("IN.FTX");
  char line[MODEL_LINE_WIDTH];
  while (read_text_line_or_end(f, line)) {
    std::string text(line, sizeof line);
    text.erase(text.find_last_not_of(' ') + 1);
    seen += text + "|";
  }
  close_file(f);
}

struct line_case {
  const char* name;
  std::string content;
  std::string lines;
};

TEST(StreamTest, LinesOnReading) {
  std::string long_line(100, 'x');
  // Twelve lines of 80 bytes and a last one of 64 without a line end.
  std::string exact, exact_lines;
  // The sizes add up to one full block: 12 * 80 = 960, plus 63 is 1023, and the "y" added in the
  // case makes 1024. The last line therefore ends exactly where the buffer does, and only the next
  // fetch finds the end of the input.
  for (int i = 0; i < 12; ++i) {
    exact += std::string(78, char('a' + i)) + "\r\n";
    exact_lines += std::string(78, char('a' + i)).substr(0, 80) + "|";
  }
  exact += std::string(63, 'z');
  // A Ctrl-Z or NUL run is dropped only when the input ends right after it; before a line end or
  // another character it is data. The run case gives its length, 9, because the text holds NULs,
  // and "A\x1a" "B" is split so that the B is not taken as a hex digit.
  const line_case cases[] = {
      {"crlf and lf", "A\r\nB\nC\r\n", "A|B|C|"},
      {"last line without a line end", "A\r\nB", "A|B|"},
      {"1024 bytes, no line end", exact + "y", exact_lines + std::string(63, 'z') + "y|"},
      {"a cr cuts the line", "ABC\rDEF\nGHI\n", "ABC|GHI|"},
      {"ctrl-z after the last line end", "ABC\r\n\x1a", "ABC|"},
      {"ctrl-z ending the last line", "ABC\x1a", "ABC|"},
      {"run of ctrl-z and nul at the end", std::string("ABC\r\n\x1a\0\x1a\0", 9), "ABC|"},
      {"ctrl-z line with a line end", "\x1a\r\n", "\x1a|"},
      {"ctrl-z inside a line", "A\x1a" "B\r\n", "A\x1a" "B|"},
      {"long line cut at 80", long_line + "\r\nnext\r\n", long_line.substr(0, 80) + "|next|"},
      {"a tab is one character", "\tX\r\n", "\tX|"},
      {"empty file", "", ""},
      {"empty lines", "\r\n\n", "||"},
  };
  for (const line_case& c : cases) {
    memory_platform m;
    m.files["IN.FTX"] = c.content;
    seen.clear();
    auto r = run_in_memory(m, read_lines_80);
    EXPECT_EQ(r.exit_status, 0) << c.name;
    EXPECT_EQ(seen, c.lines) << c.name;
  }
}

TEST(StreamTest, LineSpanningManyBlocks) {
  // 5000 characters exceed LINE_PIECE_SIZE, so the line arrives as pieces of 4096 and 904 and must
  // be joined without loss; "end" then has no line end of its own.
  memory_platform m;
  std::string big(5000, 'q');
  m.files["IN.FTX"] = big + "\r\n" + "end";
  seen.clear();
  run_in_memory(m, [] {
    stream& f = open_must_exist("IN.FTX");
    std::string line;
    while (read_whole_line(f, &line)) seen += std::string(line) + "|";
    close_file(f);
  });
  EXPECT_EQ(seen, big + "|end|");
}

TEST(StreamTest, OutputReachesTheFileBlockByBlock) {
  memory_platform m;
  sys = &m;
  static std::string during;
  auto r = run_in_memory(m, [] {
    stream& f = open_create_or_overwrite("OUT.FTX");
    std::string line(78, 'x');  // 80 bytes with the line end
    for (int i = 0; i < 12; ++i) write_record(f, line);  // 960 bytes
    during = sys->files["OUT.FTX"];
    // The buffer holds 960 bytes, so 64 bytes of this record complete the block and the other 16
    // wait for the close. Before this write the file must still be empty, hence the expected
    // "|1024".
    write_record(f, line);  // 1040: one block goes out
    during += "|" + std::to_string(sys->files["OUT.FTX"].size());
    close_file(f);
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(during, "|1024");
  EXPECT_EQ(m.files["OUT.FTX"].size(), 1040u);
}

TEST(StreamTest, ExistingOutputCutAtItsFirstWrite) {
  memory_platform m;
  m.files["OUT.FTX"] = "old content that is long\r\n";
  // Opening alone must leave the old content: the cut is made by the first write, at the current
  // position, here 0.
  run_in_memory(m, [] { open_create_or_overwrite("OUT.FTX"); });
  EXPECT_EQ(m.files["OUT.FTX"], "old content that is long\r\n") << "no write, no cut";
  // The same platform is used again, so this run finds the old file. Its body never closes the
  // stream, and the 6 buffered bytes reach the file only through the closing at the program's end.
  run_in_memory(m, [] {
    stream& f = open_create_or_overwrite("OUT.FTX");
    write_record(f, " new");
  });
  EXPECT_EQ(m.files["OUT.FTX"], " new\r\n") << "kept by the end-of-program closing";
}

TEST(StreamTest, ReadOnlyOutputRefusesItsFirstWrite) {
  memory_platform m;
  m.files["OUT.FTX"] = "keep\r\n";
  m.read_only_files.push_back("OUT.FTX");
  auto r = run_in_memory(m, [] {
    stream& f = open_create_or_overwrite("OUT.FTX");
    write_record(f, " new");
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.error_output.substr(0, 35), "\r\nrun-time error F6421: WRITE(OUT.F");
  // The access check comes before the truncation, so a refused write leaves the file whole.
  EXPECT_EQ(m.files["OUT.FTX"], "keep\r\n");
}

TEST(StreamTest, FullDiskKeepsWhatWasStored) {
  memory_platform m;
  // The first block stores 1024 bytes and the second only 476 before the space runs out. The 8000
  // bytes of records stay below the write-behind threshold, so this covers the failure in a direct
  // write.
  m.disk_space = 1500;
  auto r = run_in_memory(m, [] {
    stream& f = open_create_or_overwrite("OUT.FTX");
    for (int i = 0; i < 100; ++i) write_record(f, std::string(78, 'a' + i % 26));
  });
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.error_output.substr(0, 36), "\r\nrun-time error F6422: WRITE(OUT.FT");
  EXPECT_EQ(m.files["OUT.FTX"].size(), 1500u);
  EXPECT_EQ(m.files["OUT.FTX"].substr(0, 80), std::string(78, 'a') + "\r\n");
}

// Whatever a run does, writing long files behind and reading them ahead
// change nothing that it prints or writes: each body runs with and
// without, on a disk that may fill up or fail to read, and both runs must
// agree byte for byte.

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

// The file is still open at the stop, with bytes in its buffer and perhaps blocks on their way. If
// one of those blocks failed, the write's stop must come out instead of the overflow.
void long_file_then_overflow() {
  stream& a = open_create_or_overwrite("A.FTX");
  for (int n = 1; n <= 3000; ++n) write_numbered(a, n);
  floating_point_error_stop(fp_error::overflow);
}

// Only one file at a time is written behind, so a record for B first waits for pending blocks of
// A. A failure in A thus shows before B changes.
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

// A long model-like input: 3000 lines of about 40 characters.
std::string long_input() {
  std::string text;
  // The text comes to 88893 bytes, past the 65536 at which reading ahead starts. The copy is as
  // long, so a disk of 75000 bytes fills before it is complete.
  for (int n = 1; n <= 3000; ++n) text += " LINE " + std::to_string(n) + " OF THE LONG INPUT\r\n";
  return text;
}

// Reads IN.FTX to its end, copying every line to A.FTX and every 500th
// to the console.
void copy_long_input() {
  stream& in = open_must_exist("IN.FTX");
  stream& a = open_create_or_overwrite("A.FTX");
  std::string line;
  for (int n = 1; read_whole_line(in, &line); ++n) {
    write_record(a, line);
    if (n % 500 == 0) write_record(console(), line);
  }
  stop_program();
}

struct behind_case {
  const char* name;
  void (*body)();
  long disk_space;  // -1: no limit
  long read_failure_at = -1;
};

struct run_record {
  run_result result;
  std::map<std::string, std::string> files;
};

run_record run_with(const behind_case& c, bool behind) {
  memory_platform sys;
  sys.disk_space = c.disk_space;
  sys.read_failure_at = c.read_failure_at;
  sys.files["A.FTX"] = "an old A.FTX, cut at the first write\r\n";
  sys.files["IN.FTX"] = long_input();
  allow_second_threads(behind);
  // Braced initializers are evaluated left to right, so the files are copied after the run has
  // ended; the order of run_record's members matters here.
  run_record record{run_in_memory(sys, c.body), sys.files};
  // The switch outlasts the run, so it is set back for the tests that follow.
  allow_second_threads(true);
  EXPECT_EQ(sys.open_handles(), 0) << c.name;
  return record;
}

TEST(StreamTest, RunsAgreeWithAndWithoutSecondThreads) {
  // Each disk limit lies above 65536, so that the space runs out once blocks are being written
  // behind. In the last case the reader may meet its failure early, yet the full disk must still
  // be the stop reported.
  const behind_case cases[] = {
      {"a long file", long_file, -1},
      {"a full disk in a long file", long_file, 90000},
      {"an overflow stop after the disk filled", long_file_then_overflow, 90000},
      {"an overflow stop with blocks on their way", long_file_then_overflow, -1},
      {"two files, the first one filling the disk", two_files, 150000},
      {"console records between the blocks", console_between, 100000},
      {"a long file deleted", long_file_deleted, -1},
      {"a long file deleted on a full disk", long_file_deleted, 90000},
      {"a long input copied", copy_long_input, -1},
      {"a long input copied on a full disk", copy_long_input, 75000},
      {"a long input failing to read", copy_long_input, -1, 80000},
      {"a long input failing to read after the disk filled", copy_long_input, 75000, 80000},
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

TEST(StreamTest, AFullDiskStopsAtTheBlockWrittenBehind) {
  // What the runs above agree on, for one case: the stop of the write.
  run_record full = run_with({"full", long_file_then_overflow, 90000}, true);
  EXPECT_EQ(full.result.exit_status, 1);
  EXPECT_EQ(full.result.error_output,
            "\r\nrun-time error F6422: WRITE(A.FTX)\r\n- no space left on device\r\n");
  // 87 blocks make 89088 bytes, and the 88th stores 912 more before it fails.
  EXPECT_EQ(full.files["A.FTX"].size(), 90000u);
  run_record room = run_with({"room", long_file_then_overflow, -1}, true);
  // With room on the disk the overflow gives its own status, and the blocks handed over before it
  // must still be in the file.
  EXPECT_EQ(room.result.exit_status, 132);
  EXPECT_GT(room.files["A.FTX"].size(), size_t(100 * 1024));
}

}  // namespace
}  // namespace ftx
