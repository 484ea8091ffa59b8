// Faults, end to end with the built programs: a full disk, an output that
// may only be read, a missing file or directory, too many open files, the
// console input ending in a dialogue, and a stop in the middle of an
// output.  Each run is checked for its error output, its exit status, what
// it showed on the console and every file it left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "model/stop.h"
#include "tests/program_run.h"

namespace ftx {
namespace {

using testing::copied_line;
using testing::integer_record;
using testing::lines_of;
using testing::run_conditions;
using testing::run_executable;
using testing::run_executable_on_terminal;
using testing::run_result;
using testing::scratch_directory;
using files = std::map<std::string, std::string>;

const std::vector<std::string> FRUSTUM_QUESTIONS = {"FRUSTRUM HEIGHT?", "BASE AND TOP RADII?",
                                                    "NUMBER OF FACETS?"};
const std::vector<std::string> DISH_QUESTIONS = {
    "DIAMETER AND FOCAL LENGTH OF PARABOLA?", "NUMBER OF FACETS IN PARABOLA?",
    "INPUT AN INTEGER 1 IF YOU WANT A PYRAMIDAL HORN AT THE FOCAL POINT.",
    "INPUT ANOTHER INTEGER 1 IF YOU WANT THE BACK OF THE HORN COVERED."};
const char* const INPUT_NAME_QUESTION = "FACETRIX INPUT FILE NAME?";
const char* const CORRECTED_NAME_QUESTION = "NAME OF FILE TO STORE CORRECTED DATA?";
const std::vector<std::string> TRANSFORM_QUESTIONS = {
    "X, Y, AND Z DILATION FACTORS?", "X, Y, AND Z SHIFT AMOUNTS?",
    "ROTATION ANGLE (DEGREES) ABOUT X-AXIS?", "ROTATION ANGLE (DEGREES) ABOUT Y-AXIS?",
    "ROTATION ANGLE (DEGREES) ABOUT Z-AXIS?"};

// The arguments of a transform of FRUSTRUM.FTX.
const std::vector<std::string> TO_ROTATED = {"FRUSTRUM", "ROTATED"};

const char* const SMALL_FRUSTUM = "2\n1 1\n9\n";       // 21 records, 827 bytes
const char* const LARGE_FRUSTUM = "2\n1 1\n1000\n";    // 1671 records
const char* const INWARD_FRUSTUM = "-2\n1 1\n1000\n";  // every side and top facet inward
// Long enough to be written behind: 2001 points per ring, 456,371 bytes.
const char* const LONG_FRUSTUM = "2\n1 1\n6003\n";
const char* const ROTATION = "1 1 1\n0 0 0\n90\n";
const char* const NO_MOVE = "1 1 1\n0 0 0\n0\n0\n0\n";
const char* const DISH_WITH_HORN = "10 4\n100\n1\n1\n";

std::vector<std::string> questions(const std::vector<std::string>& all, size_t count) {
  return std::vector<std::string>(all.begin(), all.begin() + long(count));
}

const std::vector<std::string> ROTATION_ASKED = questions(TRANSFORM_QUESTIONS, 3);

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Standard output of a piped run that showed `asked` and then ended in an
// error stop: the questions, each line break before the next record, and
// the line end of the end-of-program closing.
std::string piped_console(const std::vector<std::string>& asked) {
  std::string out;
  for (const std::string& question : asked) out += (out.empty() ? "" : "\r\n") + question;
  return asked.empty() ? out : out + "\r\n";
}

// The same at a terminal: every read ends the line of its question first.
std::string terminal_console(const std::vector<std::string>& asked) {
  std::string out;
  for (const std::string& question : asked) out += question + "\r\n";
  return asked.empty() ? out : out + "\r\n";
}

std::string io_error(int number, const std::string& operation, const std::string& name) {
  return "\r\nrun-time error F" + std::to_string(number) + ": " + operation + "(" + name +
         ")\r\n- " + std::string(io_error_explanation(number)) + "\r\n";
}

// FRUSTRUM.FTX written by `frustum` in `dir` for the given answers.
std::string make_frustum(const scratch_directory& dir, const std::string& answers) {
  run_result made = run_executable("frustum", dir.path(), answers);
  EXPECT_EQ(made.exit_status, 0) << made.error_output;
  std::string model;
  EXPECT_TRUE(dir.read("FRUSTRUM.FTX", &model));
  return model;
}

// A run of one program: the model it reads (frustum answers, or none),
// its arguments and answers, and the questions it shows.
struct program_case {
  const char* program;
  const char* model;
  std::vector<std::string> arguments;
  std::string answers;
  std::vector<std::string> asked;
};

std::string label(const program_case& c) {
  std::string text = c.program;
  for (const std::string& a : c.arguments) text += " " + a;
  return text;
}

// The files of `dir` once the model of `c` is made there.
files with_model(const scratch_directory& dir, const program_case& c) {
  files made;
  if (c.model) made["FRUSTRUM.FTX"] = make_frustum(dir, c.model);
  return made;
}

// Runs `c` in `dir` under `conditions` and checks its I/O error stop: exit
// status 1, `error` on the error output, and on the console the questions
// asked and the line end of the closing.
void expect_io_stop(const program_case& c, const scratch_directory& dir, const std::string& error,
                    const run_conditions& conditions = {}) {
  run_result r = run_executable(c.program, dir.path(), c.answers, c.arguments, conditions);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.error_output, error);
  EXPECT_EQ(r.standard_output, piped_console(c.asked));
}

// Writing stops at a full disk with F6422; the blocks that reached the
// disk before stay in the file.
TEST(FaultsTest, FullDiskKeepsWhatWasStored) {
  struct full_case {
    program_case run;
    const char* output;
    long long room;
    const char* operation;
  };
  const full_case cases[] = {
      {{"frustum", nullptr, {}, LARGE_FRUSTUM, FRUSTUM_QUESTIONS}, "FRUSTRUM.FTX", 2048, "WRITE"},
      // 827 bytes wait in the block until the close.
      {{"frustum", nullptr, {}, SMALL_FRUSTUM, FRUSTUM_QUESTIONS}, "FRUSTRUM.FTX", 512, "CLOSE"},
      {{"dish", nullptr, {}, DISH_WITH_HORN, DISH_QUESTIONS}, "PARABOLA.FTX", 1024, "WRITE"},
      // The disk fills among the nodes, before any reversal is shown.
      {{"modelfix", INWARD_FRUSTUM, {"FRUSTRUM", "OUT"}, "", {}}, "OUT.FTX", 2048, "WRITE"},
      {{"transform", LARGE_FRUSTUM, TO_ROTATED, ROTATION, ROTATION_ASKED},
       "ROTATED.FTX",
       3072,
       "WRITE"},
      // Files long enough to be written behind, filling the disk far in.
      {{"frustum", nullptr, {}, LONG_FRUSTUM, FRUSTUM_QUESTIONS}, "FRUSTRUM.FTX", 300000, "WRITE"},
      {{"transform", LONG_FRUSTUM, TO_ROTATED, ROTATION, ROTATION_ASKED},
       "ROTATED.FTX",
       300000,
       "WRITE"},
  };
  for (const full_case& c : cases) {
    SCOPED_TRACE(label(c.run));
    scratch_directory normal, full;
    with_model(normal, c.run);
    files left = with_model(full, c.run);
    run_result whole = run_executable(c.run.program, normal.path(), c.run.answers, c.run.arguments);
    ASSERT_EQ(whole.exit_status, 0);
    std::string written;
    ASSERT_TRUE(normal.read(c.output, &written));
    ASSERT_GT(written.size(), size_t(c.room));

    run_conditions small_disk;
    small_disk.file_size = c.room;
    expect_io_stop(c.run, full, io_error(6422, c.operation, c.output), small_disk);
    left[c.output] = written.substr(0, size_t(c.room));
    EXPECT_EQ(full.entries(), left);
  }
}

// A device that is always full: nothing can be stored, and the stop is
// F6422 at the first block written out.
TEST(FaultsTest, FullDeviceGivesNoSpaceLeft) {
  struct device_case {
    program_case run;
    const char* output;
  };
  const device_case cases[] = {
      {{"frustum", nullptr, {}, LARGE_FRUSTUM, FRUSTUM_QUESTIONS}, "FRUSTRUM.FTX"},
      {{"modelfix", LARGE_FRUSTUM, {"FRUSTRUM", "OUT"}, "", {}}, "OUT.FTX"},
  };
  for (const device_case& c : cases) {
    SCOPED_TRACE(label(c.run));
    scratch_directory dir;
    files left = with_model(dir, c.run);
    ASSERT_EQ(symlink("/dev/full", dir.file(c.output).c_str()), 0);
    left[c.output] = "-> /dev/full";
    expect_io_stop(c.run, dir, io_error(6422, "WRITE", c.output));
    EXPECT_EQ(dir.entries(), left);
  }
}

// An existing output that may only be read opens, and its first write
// stops with F6421 before anything of it changes.
TEST(FaultsTest, ReadOnlyOutputStaysUnchanged) {
  if (!testing::permissions_bind_in_runs())
    GTEST_SKIP() << "file permissions cannot be made to bind for the runs";
  struct read_only_case {
    program_case run;
    const char* output;
  };
  const read_only_case cases[] = {
      {{"frustum", nullptr, {}, SMALL_FRUSTUM, FRUSTUM_QUESTIONS}, "FRUSTRUM.FTX"},
      {{"dish", nullptr, {}, DISH_WITH_HORN, DISH_QUESTIONS}, "PARABOLA.FTX"},
      {{"modelfix", SMALL_FRUSTUM, {"FRUSTRUM", "OUT"}, "", {}}, "OUT.FTX"},
      {{"transform", SMALL_FRUSTUM, TO_ROTATED, ROTATION, ROTATION_ASKED}, "ROTATED.FTX"},
  };
  const std::string former = " AN OLDER MODEL\r\n 4\r\n";
  run_conditions as_a_user;
  as_a_user.permissions_bind = true;
  for (const read_only_case& c : cases) {
    SCOPED_TRACE(label(c.run));
    scratch_directory dir;
    files left = with_model(dir, c.run);
    dir.write(c.output, former);
    ASSERT_EQ(chmod(dir.file(c.output).c_str(), 0444), 0);
    left[c.output] = former;
    expect_io_stop(c.run, dir, io_error(6421, "WRITE", c.output), as_a_user);
    EXPECT_EQ(dir.entries(), left);
  }
}

// A model that does not exist, or an output in a directory that does not
// exist: F6416 at the open, and no file is created.
TEST(FaultsTest, FileOrDirectoryNotFound) {
  struct missing_case {
    program_case run;
    const char* name;
  };
  const missing_case cases[] = {
      {{"modelfix", SMALL_FRUSTUM, {"NOSUCH", "OUT"}, "", {}}, "NOSUCH.FTX"},
      {{"modelfix", SMALL_FRUSTUM, {"FRUSTRUM", "NODIR/OUT"}, "", {}}, "NODIR/OUT.FTX"},
      {{"transform", SMALL_FRUSTUM, {"NOSUCH", "ROTATED"}, ROTATION, ROTATION_ASKED}, "NOSUCH.FTX"},
      {{"transform", SMALL_FRUSTUM, {"FRUSTRUM", "NODIR/ROTATED"}, ROTATION, ROTATION_ASKED},
       "NODIR/ROTATED.FTX"},
  };
  for (const missing_case& c : cases) {
    SCOPED_TRACE(label(c.run));
    scratch_directory dir;
    files left = with_model(dir, c.run);
    expect_io_stop(c.run, dir, io_error(6416, "OPEN", c.name));
    EXPECT_EQ(dir.entries(), left);
  }
}

// With no descriptor left, the open that needs one stops with F6417; the
// file opened before it is closed and kept as it was, and the refused one
// is not created.
TEST(FaultsTest, TooManyOpenFiles) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers' runtime needs descriptors of its own in the program
  // (for its checks of memory and at the exit), which the limit leaves none.
  GTEST_SKIP() << "no descriptor is left for the sanitizers' runtime";
#endif
  struct limit_case {
    program_case run;
    int open_files;
    const char* name;
  };
  const std::vector<std::string> names = {INPUT_NAME_QUESTION, CORRECTED_NAME_QUESTION};
  const std::vector<std::string> transform_asked =
      std::vector<std::string>{INPUT_NAME_QUESTION, "OUTPUT FILE NAME?"} + ROTATION_ASKED;
  const std::string transform_answers = std::string("FRUSTRUM\nROTATED\n") + ROTATION;
  // Descriptors 0 to 2 are the standard streams: a limit of 3 leaves none,
  // one of 4 leaves one for the model that is read.
  const limit_case cases[] = {
      {{"frustum", nullptr, {}, SMALL_FRUSTUM, FRUSTUM_QUESTIONS}, 3, "FRUSTRUM.FTX"},
      {{"dish", nullptr, {}, DISH_WITH_HORN, DISH_QUESTIONS}, 3, "PARABOLA.FTX"},
      {{"modelfix", SMALL_FRUSTUM, {}, "FRUSTRUM\nOUT\n", names}, 3, "FRUSTRUM.FTX"},
      {{"modelfix", SMALL_FRUSTUM, {}, "FRUSTRUM\nOUT\n", names}, 4, "OUT.FTX"},
      {{"transform", SMALL_FRUSTUM, {}, transform_answers, transform_asked}, 3, "FRUSTRUM.FTX"},
      {{"transform", SMALL_FRUSTUM, {}, transform_answers, transform_asked}, 4, "ROTATED.FTX"},
  };
  for (const limit_case& c : cases) {
    SCOPED_TRACE(label(c.run) + " with " + std::to_string(c.open_files) + " descriptors");
    scratch_directory dir;
    files left = with_model(dir, c.run);
    run_conditions few_files;
    few_files.open_files = c.open_files;
    expect_io_stop(c.run, dir, io_error(6417, "OPEN", c.name), few_files);
    EXPECT_EQ(dir.entries(), left);
  }
}

// The console input ends while a question waits for its answer, also in
// the middle of an answer of several values: F6501 for the console, from a
// pipe and from a terminal alike, and no file is touched.
TEST(FaultsTest, ConsoleInputEndsInTheDialogue) {
  const std::vector<std::string> names = {INPUT_NAME_QUESTION, CORRECTED_NAME_QUESTION};
  const program_case cases[] = {
      {"frustum", nullptr, {}, "2\n", questions(FRUSTUM_QUESTIONS, 2)},
      {"frustum", nullptr, {}, "2\n1\n", questions(FRUSTUM_QUESTIONS, 2)},
      {"dish", nullptr, {}, "10\n", questions(DISH_QUESTIONS, 1)},
      {"dish", nullptr, {}, "10 4\n100\n1\n", DISH_QUESTIONS},
      // A blank name is asked for again.
      {"modelfix", SMALL_FRUSTUM, {}, "\n", {INPUT_NAME_QUESTION, INPUT_NAME_QUESTION}},
      {"modelfix", SMALL_FRUSTUM, {}, "FRUSTRUM\n", names},
      {"modelfix", SMALL_FRUSTUM, {"FRUSTRUM"}, "", {CORRECTED_NAME_QUESTION}},
      {"transform", SMALL_FRUSTUM, {}, "FRUSTRUM\n", {INPUT_NAME_QUESTION, "OUTPUT FILE NAME?"}},
      // The shift amounts short of one value; the Y angle not typed.
      {"transform", SMALL_FRUSTUM, TO_ROTATED, "1 1 1\n0 0\n", questions(TRANSFORM_QUESTIONS, 2)},
      {"transform", SMALL_FRUSTUM, TO_ROTATED, "1 1 1\n0 0 0\n0\n",
       questions(TRANSFORM_QUESTIONS, 4)},
  };
  const std::string ended = io_error(6501, "READ", "CON");
  for (const program_case& c : cases) {
    SCOPED_TRACE(label(c) + " after " + ::testing::PrintToString(c.answers));
    scratch_directory dir;
    files left = with_model(dir, c);
    expect_io_stop(c, dir, ended);
    EXPECT_EQ(dir.entries(), left);
    // Ctrl-D at the start of a typed line is the end of the terminal's input.
    run_result typed =
        run_executable_on_terminal(c.program, dir.path(), c.answers + "\x04", c.arguments);
    EXPECT_EQ(typed.exit_status, 1);
    EXPECT_EQ(typed.error_output, ended);
    EXPECT_EQ(typed.standard_output, terminal_console(c.asked));
    EXPECT_EQ(dir.entries(), left);
  }
}

// A value that does not read ends the run in the middle of the output:
// the output holds exactly the lines written before, closed and kept,
// also a corrected file in which nothing was reversed.
TEST(FaultsTest, StopInTheMiddleOfAnOutputKeepsItsLines) {
  scratch_directory dir;
  const std::string model = make_frustum(dir, SMALL_FRUSTUM);
  const std::vector<std::string> lines = lines_of(model);
  std::string broken;

  // Facet 5 (line 17) holds a letter where a node number stands.
  for (size_t i = 0; i < lines.size(); ++i)
    broken += (i == 16 ? std::string(" 4 1 7 6 X 4") : lines[i]) + "\r\n";
  dir.write("FRUSTRUM.FTX", broken);
  const program_case correction = {"modelfix", nullptr, {"FRUSTRUM", "OUT"}, "", {}};
  expect_io_stop(correction, dir, io_error(6101, "READ", "FRUSTRUM.FTX"));
  std::string corrected;
  for (size_t i = 0; i < 5; ++i) corrected += copied_line(lines[i]);  // header and node 1
  for (size_t i = 5; i < 12; ++i) corrected += lines[i] + "\r\n";     // nodes 2 to 8, rewritten
  corrected += integer_record({3, 1, 3, 2, 1}) + integer_record({3, 1, 4, 3, 1}) +
               integer_record({3, 1, 2, 4, 1}) + integer_record({4, 1, 6, 5, 2, 3});
  EXPECT_EQ(dir.entries(), (files{{"FRUSTRUM.FTX", broken}, {"OUT.FTX", corrected}}));

  // The same stop with room for only part of what waits in the block: the
  // closing that writes it out stops too, for the close.
  run_conditions small_disk;
  small_disk.file_size = 512;
  expect_io_stop(correction, dir,
                 io_error(6101, "READ", "FRUSTRUM.FTX") + io_error(6422, "CLOSE", "OUT.FTX"),
                 small_disk);
  EXPECT_EQ(dir.entries(),
            (files{{"FRUSTRUM.FTX", broken}, {"OUT.FTX", corrected.substr(0, 512)}}));

  // Node 5 (line 9) holds a letter where a coordinate stands.
  broken.clear();
  for (size_t i = 0; i < lines.size(); ++i)
    broken += (i == 8 ? std::string(" X 0. 2.") : lines[i]) + "\r\n";
  dir.write("FRUSTRUM.FTX", broken);
  std::remove(dir.file("OUT.FTX").c_str());
  expect_io_stop({"transform", nullptr, TO_ROTATED, NO_MOVE, TRANSFORM_QUESTIONS}, dir,
                 io_error(6103, "READ", "FRUSTRUM.FTX"));
  std::string moved;
  for (size_t i = 0; i < 4; ++i) moved += copied_line(lines[i]);  // header
  for (size_t i = 4; i < 8; ++i) moved += lines[i] + "\r\n";      // nodes 1 to 4, unmoved
  EXPECT_EQ(dir.entries(), (files{{"FRUSTRUM.FTX", broken}, {"ROTATED.FTX", moved}}));
}

// The explanation line says what the system reported: a console output
// whose pipe nothing reads any more, a console output that is not open,
// and an output name that is a symbolic link to a missing file (refused,
// with nothing created through it).  Number and operation stay those of
// the failure.
TEST(FaultsTest, ExplanationSaysWhatHappened) {
  const std::string write_error = "\r\nrun-time error F6421: WRITE(CON)\r\n- ";
  run_conditions broken, closed;
  broken.broken_output = true;
  closed.closed_streams = {1};
  struct console_case {
    program_case run;
    const run_conditions* conditions;
    const char* explanation;
  };
  const console_case console_cases[] = {
      {{"frustum", nullptr, {}, SMALL_FRUSTUM, {}}, &broken,
       "write failed: broken pipe, nothing reads the output any more"},
      // The first reversal shown, with the model and the output open.
      {{"modelfix", INWARD_FRUSTUM, {"FRUSTRUM", "OUT"}, "", {}}, &broken,
       "write failed: broken pipe, nothing reads the output any more"},
      {{"transform", SMALL_FRUSTUM, TO_ROTATED, ROTATION, {}}, &closed,
       "write refused: stream not open for writing"},
  };
  for (const console_case& c : console_cases) {
    SCOPED_TRACE(label(c.run));
    scratch_directory dir;
    files left = with_model(dir, c.run);
    run_result r = run_executable(c.run.program, dir.path(), c.run.answers, c.run.arguments,
                                  *c.conditions);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.error_output, write_error + c.explanation + "\r\n");
    EXPECT_EQ(dir.entries()["FRUSTRUM.FTX"], left["FRUSTRUM.FTX"]);
  }

  struct link_case {
    program_case run;
    const char* output;
    const char* target;
  };
  const link_case link_cases[] = {
      {{"frustum", nullptr, {}, SMALL_FRUSTUM, FRUSTUM_QUESTIONS}, "FRUSTRUM.FTX", "GONE.FTX"},
      {{"modelfix", SMALL_FRUSTUM, {"FRUSTRUM", "OUT"}, "", {}}, "OUT.FTX", "NODIR/OUT.FTX"},
      {{"transform", SMALL_FRUSTUM, TO_ROTATED, ROTATION, ROTATION_ASKED}, "ROTATED.FTX",
       "GONE.FTX"},
  };
  for (const link_case& c : link_cases) {
    SCOPED_TRACE(label(c.run));
    scratch_directory dir;
    files left = with_model(dir, c.run);
    ASSERT_EQ(symlink(c.target, dir.file(c.output).c_str()), 0);
    left[c.output] = std::string("-> ") + c.target;
    expect_io_stop(c.run, dir,
                   std::string("\r\nrun-time error F6416: OPEN(") + c.output +
                       ")\r\n- not created: the name is a symbolic link to a missing file\r\n");
    EXPECT_EQ(dir.entries(), left);
  }
}

// A named pipe as the model: the run reads to the end of what its writer
// sent once the writer has closed it, and ends as the run of an ordinary
// file holding the same bytes, also where the model ends too soon.
TEST(FaultsTest, NamedPipeModelReachesItsEnd) {
  struct pipe_case {
    program_case run;
    size_t sent;  // bytes of the model sent through the pipe (0: all)
  };
  const pipe_case cases[] = {
      {{"modelfix", INWARD_FRUSTUM, {"PIPE", "OUT"}, "", {}}, 0},
      {{"modelfix", SMALL_FRUSTUM, {"PIPE", "OUT"}, "", {}}, 100},
      {{"transform", LARGE_FRUSTUM, {"PIPE", "ROTATED"}, ROTATION, {}}, 0},
  };
  for (const pipe_case& c : cases) {
    SCOPED_TRACE(label(c.run) + " sent " + std::to_string(c.sent) + " bytes");
    scratch_directory through_pipe, from_file;
    std::string model = with_model(through_pipe, c.run)["FRUSTRUM.FTX"];
    if (c.sent) model.resize(c.sent);
    std::remove(through_pipe.file("FRUSTRUM.FTX").c_str());
    from_file.write("PIPE.FTX", model);
    run_result expected = run_executable(c.run.program, from_file.path(), c.run.answers,
                                         c.run.arguments);

    ASSERT_EQ(mkfifo(through_pipe.file("PIPE.FTX").c_str(), 0644), 0);
    pid_t writer = fork();
    if (writer == 0) {
      alarm(20);
      int fd = open(through_pipe.file("PIPE.FTX").c_str(), O_WRONLY);
      size_t done = 0;
      while (fd >= 0 && done < model.size()) {
        ssize_t n = write(fd, model.data() + done, model.size() - done);
        if (n <= 0) _exit(1);
        done += size_t(n);
      }
      _exit(fd < 0 ? 1 : 0);
    }
    ASSERT_GT(writer, 0);
    run_conditions limited;
    limited.time_limit = 20;
    run_result r = run_executable(c.run.program, through_pipe.path(), c.run.answers,
                                  c.run.arguments, limited);
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    EXPECT_EQ(r.exit_status, expected.exit_status);
    EXPECT_EQ(r.standard_output, expected.standard_output);
    EXPECT_EQ(r.error_output, expected.error_output);
    // The pipe itself has no content to compare: with no writer, reading it
    // would wait for one.
    std::remove(through_pipe.file("PIPE.FTX").c_str());
    files piped = through_pipe.entries(), direct = from_file.entries();
    direct.erase("PIPE.FTX");
    EXPECT_EQ(piped, direct);
  }
}

}  // namespace
}  // namespace ftx
