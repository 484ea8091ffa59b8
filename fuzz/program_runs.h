// Runs of one program on the memory platform that must agree byte for
// byte: the run as the program runs (second threads and deferred steps on),
// without second threads, and with every step checked.  The conditions of
// the runs come from one byte of the input:
//   bit 7     the console is a terminal (standard input and output);
//   bits 4-6  a fault: 0 none, 1 a small disk, 2 a read failure at some
//             block, 3 a limit of open files, 4 a read-only model,
//             5 a pre-existing output (read-only for odd sizes), 6 both
//             read-only, 7 a read failure on a small disk;
//   bits 2-3  the size of the fault (which disk, which block, how many
//             files).
// Bits 0-1 are the caller's.  Whatever the bytes, every run ends in one of
// the defined stops, leaves nothing open, leaves no file but those the run
// was given, the names named, and the names typed, and leaves the model
// and every file that may only be read as they were.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/deferred_step.h"
#include "model/runtime.h"
#include "tests/memory_platform.h"

namespace ftx::fuzzing {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void check(bool holds, const char* what) {
  if (!holds) fail(what);
}

// Everything a user sees of a run.
struct run_outcome {
  int status = -1;
  std::string standard_output;
  std::string error_output;
  std::map<std::string, std::string> files;
  bool operator==(const run_outcome&) const = default;
};

// Says on the error output where two runs that must agree part, then
// fails with `what`.
inline void check_agree(const run_outcome& a, const run_outcome& b, const char* what) {
  if (a == b) return;
  auto show = [](const char* part, const std::string& x, const std::string& y) {
    if (x == y) return;
    size_t at = 0;
    while (at < x.size() && at < y.size() && x[at] == y[at]) ++at;
    size_t from = at < 40 ? 0 : at - 40;
    std::fprintf(stderr, "%s parts at byte %zu:\n  [%s]\n  [%s]\n", part, at,
                 x.substr(from, 120).c_str(), y.substr(from, 120).c_str());
  };
  if (a.status != b.status) std::fprintf(stderr, "exit status %d, %d\n", a.status, b.status);
  show("standard output", a.standard_output, b.standard_output);
  show("error output", a.error_output, b.error_output);
  for (const auto& [name, content] : a.files) {
    auto other = b.files.find(name);
    if (other == b.files.end())
      std::fprintf(stderr, "file %s left by one run only\n", name.c_str());
    else
      show(name.c_str(), content, other->second);
  }
  for (const auto& [name, content] : b.files)
    if (!a.files.count(name)) std::fprintf(stderr, "file %s left by one run only\n", name.c_str());
  fail(what);
}

// Sets up the conditions chosen by `choice` on `sys`; `output` is the
// name of a file the run writes (it may be made to exist already).
inline void set_conditions(ftx::testing::memory_platform& sys, uint8_t choice,
                           const std::string& model, const std::string& output) {
  sys.disk_space = 1 << 20;  // large requests end with a full disk
  if (choice & 0x80) sys.input_is_terminal = sys.output_is_terminal = true;
  int size = (choice >> 2) & 3;
  static constexpr long SMALL_DISKS[] = {300, 4096, 70000, 140000};
  static constexpr long FAILING_BLOCKS[] = {0, 1024, 65536, 67584};
  switch ((choice >> 4) & 7) {
    case 1:
      sys.disk_space = SMALL_DISKS[size];
      break;
    case 2:
      sys.read_failure_at = FAILING_BLOCKS[size];
      break;
    case 3:
      sys.max_open = size;
      break;
    case 4:
      if (!model.empty()) sys.read_only_files.push_back(model);
      break;
    case 5:
      sys.files[output] = "AN OLDER FILE\r\n";
      if (size & 1) sys.read_only_files.push_back(output);
      break;
    case 6:
      if (!model.empty()) sys.read_only_files.push_back(model);
      sys.files[output] = "";
      sys.read_only_files.push_back(output);
      break;
    case 7:
      sys.disk_space = SMALL_DISKS[size];
      sys.read_failure_at = FAILING_BLOCKS[3 - size];
      break;
  }
}

// Whether `name` is a file the run may leave: one of `given`, or one
// whose name before its extension was typed at the console (blanks left
// out, as the default extension leaves them out).
inline bool may_be_left(const std::string& name, const std::vector<std::string>& given,
                        const std::string& typed) {
  for (const std::string& g : given)
    if (name == g) return true;
  auto plain = [](std::string_view s) {
    std::string kept;
    for (char c : s)
      if (c != ' ') kept += char(std::toupper(static_cast<unsigned char>(c)));
    return kept;
  };
  return plain(typed).find(plain(name.substr(0, name.find('.')))) != std::string::npos;
}

// One run of `body` on a copy of `start`.
inline run_outcome run_once(const ftx::testing::memory_platform& start,
                            const std::vector<std::string_view>& arguments, void (*body)()) {
  ftx::testing::memory_platform sys = start;
  run_outcome out;
  out.status = ftx::run_program(sys, arguments, body);
  if (out.status != 0 && out.status != 1 && out.status != 129 && out.status != 131 &&
      out.status != 132)
    fail("exit status outside the defined stops");
  check(sys.open_handles() == 0, "a file left open");
  out.standard_output = std::move(sys.standard_output);
  out.error_output = std::move(sys.error_output);
  out.files = std::move(sys.files);
  return out;
}

// The run as the program runs, checked against the run without second
// threads and the run with every step checked; `given` are the files the
// run may leave whatever was typed (the model among them, which must be
// left unchanged, as must every file that may only be read).
inline run_outcome run_agreeing(const ftx::testing::memory_platform& start,
                                const std::vector<std::string_view>& arguments,
                                void (*body)(), const std::vector<std::string>& given,
                                const std::string& model = "") {
  run_outcome usual = run_once(start, arguments, body);

  ftx::allow_second_threads(false);
  run_outcome single = run_once(start, arguments, body);
  ftx::allow_second_threads(true);
  check_agree(usual, single, "second threads change what a run gives");

  ftx::allow_deferred_steps(false);
  run_outcome checked = run_once(start, arguments, body);
  ftx::allow_deferred_steps(true);
  check_agree(usual, checked, "deferred steps change what a run gives");

  for (const auto& [name, content] : usual.files) {
    if (!may_be_left(name, given, start.standard_input)) {
      std::fprintf(stderr, "left: [%s]\n", name.c_str());
      fail("a file left that was not named");
    }
    if (!model.empty() && name == model)
      check(content == start.files.at(model), "the model changed");
  }
  for (const std::string& name : start.read_only_files) {
    auto before = start.files.find(name);
    if (before == start.files.end()) continue;
    auto after = usual.files.find(name);
    check(after != usual.files.end() && after->second == before->second,
          "a file that may only be read was changed or removed");
  }
  return usual;
}

// The model text of an input: a byte 0xFE followed by a count c repeats
// the line before it (through its line end) 32 * c times more, so that a
// few bytes stand for a long model; the whole stays within 1 MB.
inline std::string expand_model(std::string_view text) {
  constexpr size_t MAX_MODEL = 1 << 20;
  std::string model;
  for (size_t i = 0; i < text.size() && model.size() < MAX_MODEL; ++i) {
    if (uint8_t(text[i]) != 0xFE || i + 1 == text.size()) {
      model += text[i];
      continue;
    }
    size_t count = 32 * size_t(uint8_t(text[++i]));
    size_t end = model.size();
    size_t begin = 0;
    if (end >= 2 && model.rfind('\n', end - 2) != std::string::npos)
      begin = model.rfind('\n', end - 2) + 1;
    std::string line = model.substr(begin, end - begin);
    if (line.empty()) continue;
    for (size_t k = 0; k < count && model.size() < MAX_MODEL; ++k) model += line;
  }
  if (model.size() > MAX_MODEL) model.resize(MAX_MODEL);
  return model;
}

}  // namespace ftx::fuzzing
