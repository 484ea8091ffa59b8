// Memory stays bounded whatever the input: lines, values and runs of
// Ctrl-Z and NUL bytes of any length, on a file and on the console.  The
// hostile inputs are generated as they are read, and the test executable
// counts the bytes its heap holds, so that each run's peak is known; a run
// that fits in memory is compared with the run of a short input that
// reads the same.  The built programs run under a limit of their address
// space, their long inputs fed through named pipes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "model/free_form_read.h"
#include "model/runtime.h"
#include "modelfix/modelfix.h"
#include "tests/expect_stop.h"
#include "tests/program_run.h"
#include "tests/sample_models.h"
#include "transform/transform.h"

// ------------------------------------------------------- the counted heap

namespace {

std::atomic<int64_t> heap_bytes{0};
std::atomic<int64_t> heap_peak{0};
// When set, the next allocation fails (once).
std::atomic<bool> fail_next_allocation{false};

// The room before each block that keeps its size.
constexpr size_t SIZE_PREFIX = 16;

void* counted_new(size_t size) {
  if (fail_next_allocation.exchange(false)) throw std::bad_alloc();
  void* p = std::malloc(size + SIZE_PREFIX);
  if (p == nullptr) throw std::bad_alloc();
  std::memcpy(p, &size, sizeof size);
  int64_t held = heap_bytes.fetch_add(int64_t(size)) + int64_t(size);
  int64_t peak = heap_peak.load();
  while (held > peak && !heap_peak.compare_exchange_weak(peak, held)) {
  }
  return static_cast<char*>(p) + SIZE_PREFIX;
}

void counted_delete(void* p) {
  if (p == nullptr) return;
  char* block = static_cast<char*>(p) - SIZE_PREFIX;
  size_t size;
  std::memcpy(&size, block, sizeof size);
  heap_bytes.fetch_sub(int64_t(size));
  std::free(block);
}

}  // namespace

void* operator new(size_t size) { return counted_new(size); }
void* operator new[](size_t size) { return counted_new(size); }
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, size_t) noexcept { counted_delete(p); }

namespace ftx {
namespace {

using testing::expect_io_stop;
using testing::file_of;
using testing::memory_platform;
using testing::run_result;
using testing::scratch_directory;
using testing::TETRAHEDRON_LINES;

// ------------------------------------------------- inputs made as they are read

// A text made of parts, each a unit repeated a number of times.
struct generated_text {
  struct part {
    std::string unit;
    int64_t times;
  };
  std::vector<part> parts;

  static constexpr int64_t WITHOUT_END = int64_t{1} << 62;

  // Copies up to n bytes from `at` on; the number copied.
  size_t copy(int64_t at, char* out, size_t n) const {
    size_t done = 0;
    int64_t start = 0;
    for (const part& p : parts) {
      int64_t size = int64_t(p.unit.size()) * p.times;
      while (done < n && at >= start && at < start + size) {
        int64_t offset = (at - start) % int64_t(p.unit.size());
        size_t run = std::min(n - done, size_t(std::min<int64_t>(start + size - at, 1 << 16)));
        if (p.unit.size() == 1) {
          std::memset(out + done, p.unit[0], run);
        } else {
          for (size_t i = 0; i < run; ++i)
            out[done + i] = p.unit[size_t(offset + int64_t(i)) % p.unit.size()];
        }
        done += run;
        at += int64_t(run);
      }
      start += size;
    }
    return done;
  }

  int64_t size() const {
    int64_t n = 0;
    for (const part& p : parts) n += int64_t(p.unit.size()) * p.times;
    return n;
  }
};

// A memory platform whose model file and standard input may be generated
// as they are read, and whose output file `checked_name` is compared with
// `expected_output` as it is written instead of being kept.
class generated_platform : public memory_platform {
 public:
  std::string model_name;
  generated_text model;
  bool input_generated = false;
  generated_text input;
  std::string checked_name;
  generated_text expected_output;
  int64_t output_size = 0;
  int64_t first_difference = -1;

  int open_existing(const std::string& path, file_access access) override {
    int handle = memory_platform::open_existing(path, access);
    if (handle >= 0 && path == model_name) model_handle_ = handle, model_at_ = 0;
    return handle;
  }
  int create_new(const std::string& path, file_access access) override {
    int handle = memory_platform::create_new(path, access);
    if (handle >= 0 && path == checked_name) checked_handle_ = handle;
    return handle;
  }
  long read(int handle, char* buffer, size_t size) override {
    if (handle == model_handle_) return take(model, model_at_, buffer, size);
    if (handle == STANDARD_INPUT && input_generated) return take(input, input_at_, buffer, size);
    return memory_platform::read(handle, buffer, size);
  }
  long write(int handle, const char* data, size_t size) override {
    if (handle != checked_handle_) return memory_platform::write(handle, data, size);
    char expected[4096];
    for (size_t done = 0; done < size;) {
      size_t n = std::min(size - done, sizeof expected);
      size_t got = expected_output.copy(output_size, expected, n);
      for (size_t i = 0; i < n && first_difference < 0; ++i)
        if (i >= got || expected[i] != data[done + i]) first_difference = output_size + int64_t(i);
      done += n;
      output_size += int64_t(n);
    }
    return long(size);
  }

 private:
  static long take(const generated_text& text, int64_t& at, char* buffer, size_t size) {
    size_t n = text.copy(at, buffer, size);
    at += int64_t(n);
    return long(n);
  }
  int model_handle_ = -1;
  int64_t model_at_ = 0;
  int64_t input_at_ = 0;
  int checked_handle_ = -1;
};

// A run in process, with the peak of the heap it held beyond what was
// held before it.
struct counted_run {
  run_result result;
  int64_t peak = 0;
  double seconds = 0;
};

counted_run run_counted(memory_platform& sys, void (*body)(),
                        const std::vector<std::string>& arguments) {
  counted_run run;
  int64_t before = heap_bytes.load();
  heap_peak.store(before);
  auto start = std::chrono::steady_clock::now();
  run.result = testing::run_in_memory(sys, body, arguments);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak = heap_peak.load() - before;
  return run;
}

// Far below the inputs, and within what the benchmarks allow the process.
constexpr int64_t HEAP_BOUND = 512 * 1024;
// The length of a long line, value or run of bytes: far beyond a piece
// and a block.
constexpr int64_t LONG_RUN = 20'000'000;

// The tetrahedron's file (made on first use, after the sample lines).
const std::string& tetrahedron() {
  static const std::string text = file_of(TETRAHEDRON_LINES);
  return text;
}

// The tetrahedron with line `n` (from 0) replaced by parts.
generated_text tetrahedron_with(size_t n, std::vector<generated_text::part> line) {
  generated_text text;
  for (size_t k = 0; k < TETRAHEDRON_LINES.size(); ++k) {
    if (k == n) {
      for (auto& p : line) text.parts.push_back(p);
      text.parts.push_back({"\r\n", 1});
    } else {
      text.parts.push_back({TETRAHEDRON_LINES[k] + "\r\n", 1});
    }
  }
  return text;
}

generated_text text_of(std::vector<generated_text::part> parts) { return {std::move(parts)}; }

const char* const NO_MOVE = "1 1 1\n0 0 0\n0\n0\n0\n";

struct hostile_case {
  const char* name;
  void (*program)();  // modelfix_main or transform_main
  generated_text model;
  generated_text input;  // standard input; empty parts: NO_MOVE for transform
  // The stop expected ("F6501: READ(TET.FTX)"), or "" for a run that
  // writes what the run of `short_model` and `short_input` writes.
  std::string stop;
  std::string short_model = tetrahedron();
  std::string short_input = NO_MOVE;
};

std::vector<hostile_case> hostile_cases() {
  // A long first line as the short model holds it: its first 80 columns.
  const std::string first_80 = "*   EXAMPLE MODEL" + std::string(63, 'X');
  const std::string first_80_model =
      file_of({first_80}) + tetrahedron().substr(tetrahedron().find('\n') + 1);
  const std::string nul(1, '\0');
  const int64_t without_end = generated_text::WITHOUT_END;
  return {
      {"LongFirstLine", modelfix_main,
       tetrahedron_with(0, {{"*   EXAMPLE MODEL", 1}, {"X", LONG_RUN}}), {}, "", first_80_model},
      {"LongNodeLine", modelfix_main, tetrahedron_with(9, {{"1. 0. 0.", 1}, {" ", LONG_RUN}}), {},
       ""},
      {"NodeValuesFarApart", modelfix_main,
       tetrahedron_with(9, {{"1.", 1}, {" ", LONG_RUN}, {"0.", 1}, {"\t", LONG_RUN}, {"0.", 1}}),
       {}, ""},
      {"LongFacetLine", modelfix_main, tetrahedron_with(14, {{"3 1 1 2 4", 1}, {" ", LONG_RUN}}),
       {}, ""},
      {"FacetValuesFarApart", modelfix_main,
       tetrahedron_with(14, {{"3 1 1", 1}, {" ", LONG_RUN}, {"2 4", 1}, {" ", 3}}), {}, ""},
      {"ValueOfThousandsOfDigits", modelfix_main,
       tetrahedron_with(9, {{"1.", 1}, {"0", 5000}, {" 0. 0.", 1}}), {}, "F6103: READ(TET.FTX)"},
      {"ValueOfMillionsOfDigits", modelfix_main,
       tetrahedron_with(9, {{"1", LONG_RUN}, {" 0. 0.", 1}}), {}, "F6103: READ(TET.FTX)"},
      {"NulRunAtTheEnd", modelfix_main, text_of({{tetrahedron(), 1}, {nul, LONG_RUN}}), {}, ""},
      {"CtrlZRunAtTheEndOfALastLine", modelfix_main,
       text_of({{tetrahedron(), 1}, {"3 1", 1}, {"\x1a\x00", LONG_RUN / 2}}), {}, "",
       tetrahedron() + "3 1"},
      {"ZerosWithoutEnd", modelfix_main, text_of({{tetrahedron(), 1}, {nul, without_end}}), {},
       ""},
      {"NothingButZeros", modelfix_main, text_of({{nul, without_end}}), {},
       "F6501: READ(TET.FTX)"},
      // Shorter than a block, the run is part of its line; a block long,
      // it ends the input where it begins.
      {"NulRunShorterThanABlock", modelfix_main, tetrahedron_with(0, {{first_80, 1}, {nul, 1023}}), {},
       "", first_80_model},
      {"NulRunABlockLong", modelfix_main, tetrahedron_with(0, {{first_80, 1}, {nul, 1024}}), {},
       "F6501: READ(TET.FTX)"},
      {"LongLineAfterTheNodes", transform_main,
       tetrahedron_with(18, {{"END OF MODEL", 1}, {"x", LONG_RUN}}), {}, ""},
      {"LongConsoleAnswer", transform_main, text_of({{tetrahedron(), 1}}),
       text_of({{"1 1", 1}, {" ", LONG_RUN}, {"1", 1}, {" ", LONG_RUN}, {"\n0 0 0\n0\n0\n0\n", 1}}),
       ""},
      {"LongConsoleAnswerEndingInCtrlZ", transform_main, text_of({{tetrahedron(), 1}}),
       text_of({{"1 1 1", 1}, {" ", LONG_RUN}, {"\x1a\n0 0 0\n0\n0\n0\n", 1}}),
       "F6501: READ(CON)"},
      {"BadValueInALongAnswerEndingInCtrlZ", transform_main, text_of({{tetrahedron(), 1}}),
       text_of({{"X", 1}, {" ", LONG_RUN}, {"\x1a\n0 0 0\n0\n0\n0\n", 1}}), "F6501: READ(CON)"},
      {"AnswerOfZerosWithoutEnd", transform_main, text_of({{tetrahedron(), 1}}),
       text_of({{nul, without_end}}), "F6501: READ(CON)"},
      {"NulRunInAnAnswerShorterThanABlock", transform_main, text_of({{tetrahedron(), 1}}),
       text_of({{"1 1 1", 1}, {nul, 131}, {"\n0 0 0\n0\n0\n0\n", 1}}), "F6103: READ(CON)"},
      {"NulRunInAnAnswerABlockLong", transform_main, text_of({{tetrahedron(), 1}}),
       text_of({{"1 1 1", 1}, {nul, 132}, {"\n0 0 0\n0\n0\n0\n", 1}}), "F6501: READ(CON)"},
  };
}

class HostileInputTest : public ::testing::TestWithParam<hostile_case> {};

void PrintTo(const hostile_case& c, std::ostream* os) { *os << c.name; }

void set_up(generated_platform& sys, const hostile_case& c) {
  sys.files["TET.FTX"] = "";
  sys.model_name = "TET.FTX";
  sys.model = c.model;
  if (c.program == transform_main) {
    sys.input_generated = true;
    sys.input = c.input.parts.empty() ? text_of({{NO_MOVE, 1}}) : c.input;
  }
}

TEST_P(HostileInputTest, EndsAsExpectedWithinBoundedMemory) {
  const hostile_case& c = GetParam();
  const std::vector<std::string> arguments = c.program == transform_main
                                                 ? std::vector<std::string>{"TET", "OUT"}
                                                 : std::vector<std::string>{"TET", "C"};
  // The short input's run, when the hostile one must write the same.
  memory_platform short_sys;
  run_result short_run;
  if (c.stop.empty()) {
    short_sys.files["TET.FTX"] = c.short_model;
    short_sys.standard_input = c.short_input;
    short_run = testing::run_in_memory(short_sys, c.program, arguments);
  }

  generated_platform sys;
  set_up(sys, c);
  if (c.program == transform_main && c.stop.empty()) {
    // The output is checked as it is written: the short run's, with the
    // long line in full.
    sys.checked_name = "OUT.FTX";
    const std::string& out = short_sys.files["OUT.FTX"];
    std::string end_line = "END OF MODEL" + std::string(68, ' ');
    size_t at = out.find(end_line);
    ASSERT_NE(at, std::string::npos);
    if (std::string(c.name) == "LongLineAfterTheNodes")
      sys.expected_output = text_of({{out.substr(0, at) + "END OF MODEL", 1},
                                     {"x", LONG_RUN},
                                     {out.substr(at + end_line.size()), 1}});
    else
      sys.expected_output = text_of({{out, 1}});
  }
  counted_run run = run_counted(sys, c.program, arguments);

  EXPECT_LT(run.peak, HEAP_BOUND);
  EXPECT_LT(run.seconds, 20.0);
  EXPECT_EQ(sys.open_handles(), 0);
  if (!c.stop.empty()) {
    expect_io_stop(run.result, c.stop);
    return;
  }
  EXPECT_EQ(run.result.exit_status, short_run.exit_status);
  EXPECT_EQ(run.result.standard_output, short_run.standard_output);
  EXPECT_EQ(run.result.error_output, short_run.error_output);
  if (c.program == transform_main) {
    EXPECT_EQ(sys.first_difference, -1);
    EXPECT_EQ(sys.output_size, sys.expected_output.size());
  } else {
    EXPECT_EQ(sys.files["C.FTX"], short_sys.files["C.FTX"]);
  }
}

INSTANTIATE_TEST_SUITE_P(InProcess, HostileInputTest, ::testing::ValuesIn(hostile_cases()),
                         [](const ::testing::TestParamInfo<hostile_case>& info) {
                           return std::string(info.param.name);
                         });

// Memory that runs out ends the run in the I/O error stop F6700, its
// files closed.
TEST(MemoryBoundTest, AllocationFailureEndsInAStop) {
  memory_platform sys;
  sys.files["A_LONG_MODEL_NAME.FTX"] = tetrahedron();
  sys.standard_input = NO_MOVE;
  static void (*const failing)() = [] {
    fail_next_allocation.store(true);
    transform_main();
  };
  run_result r = testing::run_in_memory(sys, failing, {"A_LONG_MODEL_NAME", "OUT"});
  fail_next_allocation.store(false);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.error_output.substr(0, 24), "\r\nrun-time error F6700: ") << r.error_output;
  EXPECT_NE(r.error_output.find("- out of memory for the file\r\n"), std::string::npos);
  EXPECT_EQ(sys.open_handles(), 0);
}

// ------------------------------------------------ the programs themselves

// The limit of the address space of the runs.  The sanitizers' runtime
// reserves terabytes of address space for its shadow memory: under it the
// runs go without the limit, and the in-process runs above bound the heap.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const char* const ADDRESS_SPACE_LIMIT = "";
#else
const char* const ADDRESS_SPACE_LIMIT = "ulimit -v 200000; ";
#endif

// Runs `command` in `dir` under ADDRESS_SPACE_LIMIT; the exit status and
// what it wrote.
run_result run_limited(const scratch_directory& dir, const std::string& command) {
  const std::string out = dir.file("run.out"), err = dir.file("run.err");
  std::string line = "cd '" + dir.path() + "' && sh -c '" + ADDRESS_SPACE_LIMIT + command +
                     "' >'" + out + "' 2>'" + err + "'";
  int status = std::system(line.c_str());
  run_result r;
  r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  dir.read("run.out", &r.standard_output);
  dir.read("run.err", &r.error_output);
  return r;
}

std::string program(const char* name) { return "\"" + testing::program_path(name) + "\""; }

// A named pipe `name` in `dir` and a process that writes `text` into it as
// the run reads it; the process ends with the object.
class pipe_feed {
 public:
  pipe_feed(const scratch_directory& dir, const std::string& name, const generated_text& text) {
    std::string path = dir.file(name);
    if (mkfifo(path.c_str(), 0644) != 0) return;
    writer_ = fork();
    if (writer_ != 0) return;
    // Opening waits for the reader; a reader that stops reading ends the
    // writer at its next write.
    signal(SIGPIPE, SIG_DFL);
    alarm(60);
    int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0) _exit(1);
    static char chunk[1 << 16];
    int64_t at = 0;
    while (size_t n = text.copy(at, chunk, sizeof chunk)) {
      for (size_t done = 0; done < n;) {
        ssize_t w = ::write(fd, chunk + done, n - done);
        if (w <= 0) _exit(1);
        done += size_t(w);
      }
      at += int64_t(n);
    }
    _exit(0);
  }
  ~pipe_feed() {
    if (writer_ <= 0) return;
    kill(writer_, SIGKILL);
    waitpid(writer_, nullptr, 0);
  }
  pipe_feed(const pipe_feed&) = delete;
  pipe_feed& operator=(const pipe_feed&) = delete;

 private:
  pid_t writer_ = -1;
};

// The hostile inputs take no disk: the long first line and the long
// console answer come through named pipes, and the NUL bytes after a good
// model are a hole at the end of an ordinary file.
TEST(MemoryBoundTest, ProgramsUnderALimitOfTheirAddressSpace) {
  constexpr int64_t LONG_LINE = 200'000'000;
  constexpr int64_t NUL_RUN = 300'000'000;
  scratch_directory plain, hostile;
  const std::string first_80 = "*   EXAMPLE MODEL" + std::string(63, 'X');
  plain.write("LONG.FTX",
              file_of({first_80}) + tetrahedron().substr(tetrahedron().find('\n') + 1));
  plain.write("NULS.FTX", tetrahedron());
  hostile.write("NULS.FTX", tetrahedron());
  ASSERT_EQ(truncate(hostile.file("NULS.FTX").c_str(), off_t(tetrahedron().size()) + NUL_RUN), 0);

  for (const char* model : {"LONG", "NULS"}) {
    SCOPED_TRACE(model);
    const std::string command = "exec " + program("modelfix") + " " + model + " C" + model;
    run_result expected = run_limited(plain, command);
    std::unique_ptr<pipe_feed> feed;
    if (model == std::string("LONG"))
      feed = std::make_unique<pipe_feed>(
          hostile, "LONG.FTX", tetrahedron_with(0, {{"*   EXAMPLE MODEL", 1}, {"X", LONG_LINE}}));
    run_result r = run_limited(hostile, command);
    EXPECT_EQ(r.exit_status, expected.exit_status);
    EXPECT_EQ(r.standard_output, expected.standard_output);
    EXPECT_EQ(r.error_output, expected.error_output);
    std::string got, want;
    hostile.read(std::string("C") + model + ".FTX", &got);
    plain.read(std::string("C") + model + ".FTX", &want);
    EXPECT_EQ(got, want);
  }

  // /dev/zero as the model ends, and so do answers of zeros without end.
  run_result zeros = run_limited(hostile, "ln -s /dev/zero ZERO.FTX; exec " +
                                              program("modelfix") + " ZERO C");
  expect_io_stop(zeros, "F6501: READ(ZERO.FTX)");
  run_result answers = run_limited(hostile, "exec " + program("frustum") + " </dev/zero");
  expect_io_stop(answers, "F6501: READ(CON)");

  // A console answer of 200 MB.
  run_result short_answer =
      run_limited(plain, "printf \"2\\n1 1\\n9\\n\" | " + program("frustum"));
  pipe_feed long_answer_feed(hostile, "ANSWER",
                             text_of({{"2", 1}, {" ", LONG_LINE}, {"\n1 1\n9\n", 1}}));
  run_result long_answer = run_limited(hostile, "exec " + program("frustum") + " <ANSWER");
  EXPECT_EQ(long_answer.exit_status, 0);
  EXPECT_EQ(long_answer.standard_output, short_answer.standard_output);
  std::string got, want;
  EXPECT_TRUE(hostile.read("FRUSTRUM.FTX", &got));
  plain.read("FRUSTRUM.FTX", &want);
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace ftx
