/*
 * Repeats a program run and folds the results into one measurement: the shortest time, the highest
 * peak and the shortest floor. Each run is checked by wrong_end, which reads back the output files
 * that run_child left in the directory, so the check must come before the next repeat truncates
 * them. A non-empty failure text ends the loop.
 */
#include "bench/measure.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>

namespace ftx {

namespace {

// The first or the last line of `text` that is not empty.
std::string first_line(const std::string& text) {
  size_t start = text.find_first_not_of("\r\n");
  if (start == std::string::npos) return "";
  size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string last_line(const std::string& text) {
  size_t end = text.find_last_not_of("\r\n");
  if (end == std::string::npos) return "";
  // With "a\r\nb\r\n", end is 3 and the search back from there stops at 2, so the line starts at 3
  // and is "b".
  size_t start = text.find_last_of("\r\n", end);
  start = start == std::string::npos ? 0 : start + 1;
  return text.substr(start, end + 1 - start);
}

// Why the run `r` in `directory` did not end as `end` says; empty when it
// did.
std::string wrong_end(const child_result& r, const std::string& directory,
                      const expected_end& end) {
  // A run ended by the alarm passes without a look at its output; SIGALRM is 14 on Linux, so the
  // status is 142.
  if (r.started && end.time_limit_ends_it && r.exit_status == 128 + SIGALRM) return "";
  std::string out = file_text(directory + "/" + CHILD_OUTPUT_FILE);
  std::string err = file_text(directory + "/" + CHILD_ERROR_FILE);
  if (r.started && r.exit_status == end.exit_status &&
      (out.find(end.message) != std::string::npos || err.find(end.message) != std::string::npos))
    return "";
  std::string why = first_line(err);
  if (why.empty()) why = last_line(out);
  return "failed (exit " + std::to_string(r.exit_status) + ")" + (why.empty() ? "" : ": " + why);
}

}  // namespace

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

measurement measure(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& directory, const std::string& answers, int repeats,
                    const std::function<void()>& prepare, const std::function<double()>& floor,
                    const child_setting& setting, const expected_end& end) {
  measurement m;
  m.built = program_built(program);
  if (!m.built) return m;
  bool floor_failed = false;
  for (int i = 0; i < repeats; ++i) {
    prepare();
    sync();
    child_result r = run_child(program, arguments, directory, answers, setting);
    m.failure = wrong_end(r, directory, end);
    // The figures of earlier runs stay in m, so a caller must test failure before it uses seconds
    // or peak_kb.
    if (!m.failure.empty()) return m;
    m.seconds = i == 0 ? r.seconds : std::min(m.seconds, r.seconds);
    m.peak_kb = std::max(m.peak_kb, r.peak_kb);
    if (floor) {
      sync();
      double t = floor();
      if (t < 0)
        floor_failed = true;
      else
        m.floor = m.floor < 0 ? t : std::min(m.floor, t);
    }
  }
  // One failed floor voids the others: 0.5, -1 and 0.4 leave 0.4 after the loop, and -1 is
  // returned.
  if (floor_failed) m.floor = -1;
  return m;
}

}  // namespace ftx
