/*
 * Runs short console dialogues as whole programs on an in-memory platform and compares the exact
 * bytes of their output and their exit status. question_answer_question is the shared dialogue;
 * the tests that use it vary the input text and whether input and output are terminals. The
 * answers themselves are not looked at: what counts is where the line ends fall and which reads
 * stop the run.
 */
#include "model/console.h"

#include <gtest/gtest.h>

#include <string>

#include "model/file_names.h"
#include "model/stream.h"
#include "tests/memory_platform.h"
#include "tests/program_run.h"

namespace ftx {
namespace {

using testing::memory_platform;
using testing::run_in_memory;

TEST(ConsoleTest, RecordsAndTheOpenLineMark) {
  memory_platform m;
  auto r = run_in_memory(m, [] {
    write_record(console(), " A");
    write_record(console(), " ");
    write_record(console(), " B");
    write_record(console(), " C");
  });
  // The first character of a record is not shown: " A" gives A, and the record of one blank gives
  // an empty line.
  EXPECT_EQ(r.standard_output, "A\r\n\r\nB\r\nC\r\nStop - Program terminated.\r\n\r\n");
  EXPECT_EQ(r.exit_status, 0);
}

void question_answer_question() {
  write_record(console(), " Q1?");
  char answer[FILE_NAME_WIDTH];
  read_text_line(console(), answer);
  write_record(console(), " Q2?");
  read_text_line(console(), answer);
}

TEST(ConsoleTest, ReadingAtASharedConsole) {
  memory_platform m;
  m.input_is_terminal = m.output_is_terminal = true;
  m.standard_input = "a\nb\n";
  auto r = run_in_memory(m, question_answer_question);
  // The output ends with the line end of the stop text; with redirected input one more line end
  // follows it.
  EXPECT_EQ(r.standard_output, "Q1?\r\nQ2?\r\nStop - Program terminated.\r\n");
}

TEST(ConsoleTest, ReadingRedirectedInput) {
  memory_platform m;
  m.standard_input = "a\nb\n";
  auto r = run_in_memory(m, question_answer_question);
  EXPECT_EQ(r.standard_output, "Q1?\r\nQ2?\r\nStop - Program terminated.\r\n\r\n");
}

TEST(ConsoleTest, TypedLines) {
  struct typed_case {
    std::string input;
    int exit_status;
    std::string error;
  };
  // An answer of 130 characters is taken, one of 131 stops the run. A Ctrl-Z stops the read at the
  // end of a line but not inside it; that literal is split because \x1ab would be read as one
  // escape.
  const typed_case cases[] = {
      {std::string(130, 'n') + "\n" + "x\n", 0, ""},
      {std::string(131, 'n') + "\n" + "x\n", 1, "\r\nrun-time error F6407: READ(CON)\r\n"},
      {"abc\x1a\n", 1, "\r\nrun-time error F6501: READ(CON)\r\n"},
      {"a\x1a" "b\nx\n", 0, ""},
      {"only one\n", 1, "\r\nrun-time error F6501: READ(CON)\r\n"},
  };
  for (const typed_case& c : cases) {
    memory_platform m;
    m.input_is_terminal = m.output_is_terminal = true;
    m.standard_input = c.input;
    auto r = run_in_memory(m, question_answer_question);
    EXPECT_EQ(r.exit_status, c.exit_status) << c.input;
    // Compares a prefix, as long as c.error; where that is empty, the exit status alone decides
    // the case.
    EXPECT_EQ(r.error_output.substr(0, c.error.size()), c.error) << c.input;
  }
}

TEST(ConsoleTest, RedirectedAnswerEndingInCtrlZ) {
  memory_platform m;
  m.standard_input = "abc\x1a\nx\n";
  auto r = run_in_memory(m, question_answer_question);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.error_output.substr(0, 35), "\r\nrun-time error F6501: READ(CON)\r\n");
  // At the very end of the input the Ctrl-Z is not read at all.
  memory_platform last;
  // The second answer has no line end and is still taken.
  last.standard_input = "a\nb\x1a";
  EXPECT_EQ(run_in_memory(last, question_answer_question).exit_status, 0);
}

TEST(ConsoleTest, ErrorStopWhileTheConsoleLineIsOpen) {
  memory_platform m;
  auto r = run_in_memory(m, [] {
    write_record(console(), " MODEL FILE?");
    open_must_exist("MODEL.FTX");
  });
  EXPECT_EQ(r.exit_status, 1);
  // The error stop ends the open question line and writes no stop text.
  EXPECT_EQ(r.standard_output, "MODEL FILE?\r\n");
  EXPECT_EQ(r.error_output, "\r\nrun-time error F6416: OPEN(MODEL.FTX)\r\n- file not found\r\n");
}

}  // namespace
}  // namespace ftx
