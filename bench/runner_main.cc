// The benchmark run of the four programs: each on a large model and on one
// ten times smaller, its best wall time of a few runs held against the
// floor of its file traffic measured in the same run, its peak memory
// against a fixed bound, and the growth of its time with the model; and
// the peak memory of the programs on hostile inputs against the same bound.
//
//   facetrix_bench PROGRAM_DIR REFERENCE_DIR SCRATCH_DIR [REPEATS]
//
// PROGRAM_DIR holds the built programs, REFERENCE_DIR the reference builds
// (the empty program and the programs linked with -static-libstdc++);
// SCRATCH_DIR is where the models are written (emptied at the end).  The
// exit status is 1 when a figure misses its limit or a program fails.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "bench/floors.h"
#include "bench/hostile_inputs.h"
#include "bench/measure.h"
#include "bench/result_table.h"

namespace ftx {

namespace {

// The limits of the figures.
constexpr double FRUSTUM_LIMIT = 1.5;
constexpr double TRANSFORM_LIMIT = 2.0;
constexpr double DISH_LIMIT = 1.5;
constexpr double MODELFIX_LIMIT = 2.0;
constexpr double GROWTH_LIMIT = 11.0;
constexpr long PEAK_LIMIT_KB = 4096;

// The two sizes of every model: the large one and one ten times smaller.
struct model_size {
  const char* name;
  long frustum_request;  // 6N + 3 facets, M = 2N + 1 points per ring
  long dish_request;     // N * N facets of N rings, no horn
  long modelfix_rings;   // a dish with the horn and its back
};
constexpr model_size LARGE = {"large", 6000003, 1000000, 187};
constexpr model_size TENTH = {"tenth", 600003, 100000, 59};

struct bench_run {
  std::string program_dir;
  std::string reference_dir;
  std::string scratch;
  int repeats = 3;
  result_table table;
};

std::string make_directory(const bench_run& run, const std::string& name) {
  std::string path = run.scratch + "/" + name;
  mkdir(path.c_str(), 0755);
  return path;
}

// The sum of two floors, negative when either could not be measured.
double floor_sum(double a, double b) { return a < 0 || b < 0 ? -1 : a + b; }

// What one program gave on one model: its runs and the floor of its file
// traffic, or why it was not measured.
struct figure_result {
  std::string figure;
  measurement runs;
  double floor = -1;
  std::string absent;  // "not built", or the input that it lacks
  bool measured() const { return absent.empty() && runs.built && runs.failure.empty(); }
};

// The figures of one program: both models, and the limit of its time.
struct program_results {
  const char* program;
  double limit;
  figure_result large, tenth;
  figure_result& of(const model_size& size) { return &size == &LARGE ? large : tenth; }
};

// Marks `result` as not measured for want of an input that `producer`
// did not make.
void lacks_input(figure_result& result, const std::string& program, const char* input) {
  result.runs.built = program_built(program);
  result.absent = result.runs.built ? std::string("needs ") + input : "not built";
}

table_row peak_row(const std::string& figure, long peak_kb, row_kind kind) {
  table_row row =
      limit_row(figure, kb_text(peak_kb), "-", double(peak_kb), double(PEAK_LIMIT_KB), kind);
  row.ratio = "-";
  row.limit = kb_text(PEAK_LIMIT_KB);
  return row;
}

// The rows of one program: the time of each model against its floor (the
// tenth model's as a reference), the growth from the tenth model to the
// large one, and the peak memory of each.
void add_rows(bench_run& run, const program_results& p) {
  for (const figure_result* r : {&p.large, &p.tenth}) {
    row_kind kind = r == &p.large ? row_kind::figure : row_kind::reference;
    std::string figure = r->figure + ": time";
    if (!r->absent.empty())
      run.table.add(missing_row(figure, r->absent, false));
    else if (!r->runs.built)
      run.table.add(missing_row(figure, "not built", false));
    else if (!r->runs.failure.empty())
      run.table.add(missing_row(figure, r->runs.failure, true));
    else if (r->floor <= 0)
      run.table.add(missing_row(figure, "floor could not be measured", true));
    else
      run.table.add(limit_row(figure, seconds_text(r->runs.seconds), seconds_text(r->floor),
                              r->runs.seconds / r->floor, p.limit, kind));
  }
  if (p.large.measured() && p.tenth.measured())
    run.table.add(limit_row(std::string(p.program) + ": time, large / tenth model",
                            seconds_text(p.large.runs.seconds), seconds_text(p.tenth.runs.seconds),
                            p.large.runs.seconds / p.tenth.runs.seconds, GROWTH_LIMIT));
  for (const figure_result* r : {&p.large, &p.tenth})
    if (r->measured())
      run.table.add(peak_row(r->figure + ": peak memory", r->runs.peak_kb, row_kind::figure));
}

// The peak memory of each run on a hostile input.
void add_hostile_rows(bench_run& run, const std::vector<hostile_figure>& figures) {
  for (const hostile_figure& h : figures) {
    std::string figure = h.figure + ": peak memory";
    if (!h.absent.empty())
      run.table.add(missing_row(figure, h.absent, false));
    else if (!h.runs.built)
      run.table.add(missing_row(figure, "not built", false));
    else if (!h.runs.failure.empty())
      run.table.add(missing_row(figure, h.runs.failure, true));
    else
      run.table.add(peak_row(figure, h.runs.peak_kb, row_kind::figure));
  }
}

std::string frustum_answers(long request) { return "2\n1 1\n" + std::to_string(request) + "\n"; }

constexpr const char* TRANSFORM_ANSWERS = "1 1 1\n0 0 0\n90\n";

// A dish of diameter 10 and focal length 5; `horn` adds the horn with its
// back covered.
std::string dish_answers(long request, bool horn) {
  return "10 5\n" + std::to_string(request) + "\n" + (horn ? "1\n1\n" : "0\n");
}

// frustum, then transform of its file with a rotation of 90 degrees about
// X; the files are removed at the end.
void frustum_and_transform(bench_run& run, const model_size& size, program_results& frustum,
                           program_results& transform) {
  std::string dir = make_directory(run, std::string("frustum-") + size.name);
  std::string model = dir + "/FRUSTRUM.FTX";
  std::string rotated = dir + "/ROTATED.FTX";
  std::string floor_file = dir + "/FLOOR.BIN";
  std::string request = std::to_string(size.frustum_request);

  figure_result& f = frustum.of(size);
  f.figure = "frustum " + request;
  // 228 M + 143 bytes for M points per ring.
  int64_t m_points = 2 * ((size.frustum_request - 3) / 6) + 1;
  int64_t expected = 228 * m_points + 143;
  f.runs = measure(
      run.program_dir + "/frustum", {}, dir, frustum_answers(size.frustum_request), run.repeats,
      [&] { unlink(model.c_str()); }, [&] { return write_floor(floor_file, expected); });
  if (f.measured() && file_size(model) != expected)
    f.runs.failure = "FRUSTRUM.FTX holds " + std::to_string(file_size(model)) + " bytes, not " +
                     std::to_string(expected);
  f.floor = f.runs.floor;

  figure_result& t = transform.of(size);
  t.figure = "transform of frustum " + request;
  if (!f.measured()) {
    lacks_input(t, run.program_dir + "/transform", "FRUSTRUM.FTX from frustum");
  } else {
    t.runs = measure(
        run.program_dir + "/transform", {"FRUSTRUM", "ROTATED"}, dir, TRANSFORM_ANSWERS,
        run.repeats,
        [&] {
          unlink(rotated.c_str());
          read_through(model);
        },
        [&] {
          read_through(model);
          return floor_sum(read_floor(model), write_floor(floor_file, file_size(rotated)));
        });
    t.floor = t.runs.floor;
  }
  unlink(model.c_str());
  unlink(rotated.c_str());
}

void dish_alone(bench_run& run, const model_size& size, program_results& dish) {
  std::string dir = make_directory(run, std::string("dish-") + size.name);
  std::string model = dir + "/PARABOLA.FTX";
  figure_result& d = dish.of(size);
  d.figure = "dish " + std::to_string(size.dish_request);
  d.runs = measure(
      run.program_dir + "/dish", {}, dir, dish_answers(size.dish_request, false), run.repeats,
      [&] { unlink(model.c_str()); },
      [&] { return write_floor(dir + "/FLOOR.BIN", file_size(model)); });
  d.floor = d.runs.floor;
  unlink(model.c_str());
}

// modelfix PARABOLA OUT on a dish with the horn and its back.  Nothing in
// that model faces the origin, so modelfix deletes OUT.FTX at its end; a
// second name for the file (OUT.KEEP), made before each run, keeps what
// it wrote for the floor.  OUT.FTX thus exists when modelfix opens it and
// is cut off at its first write.
void modelfix_of_dish(bench_run& run, const model_size& size, program_results& modelfix) {
  std::string dir = make_directory(run, std::string("modelfix-") + size.name);
  std::string model = dir + "/PARABOLA.FTX";
  std::string corrected = dir + "/OUT.FTX";
  std::string kept = dir + "/OUT.KEEP";
  long request = size.modelfix_rings * size.modelfix_rings;
  figure_result& m = modelfix.of(size);
  m.figure = "modelfix of dish " + std::to_string(request) + " with horn";

  unlink(model.c_str());
  measurement setup =
      measure(run.program_dir + "/dish", {}, dir, dish_answers(request, true), 1, [] {});
  if (!setup.built || !setup.failure.empty()) {
    lacks_input(m, run.program_dir + "/modelfix", "PARABOLA.FTX from dish");
    return;
  }
  m.runs = measure(
      run.program_dir + "/modelfix", {"PARABOLA", "OUT"}, dir, "", run.repeats,
      [&] {
        unlink(corrected.c_str());
        unlink(kept.c_str());
        close(open(kept.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (link(kept.c_str(), corrected.c_str()) != 0) std::perror(corrected.c_str());
        read_through(model);
      },
      [&] {
        read_through(model);
        return floor_sum(read_floor(model), write_floor(dir + "/FLOOR.BIN", file_size(kept)));
      });
  m.floor = m.runs.floor;
  for (const std::string& f : {model, corrected, kept}) unlink(f.c_str());
}

// Peak memory of builds that show what the runtime costs: the empty
// program linked with the shared runtime, with the C++ runtime linked in,
// and linked whole as the programs are.
void reference_peaks(bench_run& run) {
  std::string dir = make_directory(run, "reference");
  auto add_peak = [&](const std::string& figure, const measurement& m) {
    if (!m.built || !m.failure.empty()) {
      if (m.built) run.table.add(missing_row(figure, m.failure, false));
      return;
    }
    run.table.add(peak_row(figure, m.peak_kb, row_kind::reference));
  };
  // The empty program has no stop message: its own measure.
  for (const char* variant :
       {"empty_program", "empty_program_static_cxx", "empty_program_static"}) {
    std::string program = run.reference_dir + "/" + variant;
    if (!program_built(program)) continue;
    long peak = 0;
    for (int i = 0; i < run.repeats; ++i)
      peak = std::max(peak, run_child(program, {}, dir, "").peak_kb);
    measurement m;
    m.built = true;
    m.peak_kb = peak;
    add_peak(std::string("reference: ") + variant + ": peak memory", m);
  }

}

// The resident anonymous memory of this process: a child starts its life
// as a copy of it, so wait4's peak of a child is never below it.
long own_anonymous_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("RssAnon:", 0) == 0) return std::atol(line.c_str() + 8);
  return -1;
}

void remove_scratch(const bench_run& run) {
  for (const char* name : {"frustum-large", "frustum-tenth", "dish-large", "dish-tenth",
                           "modelfix-large", "modelfix-tenth", "hostile", "reference"}) {
    std::string dir = run.scratch + "/" + name;
    for (const char* file : {"FRUSTRUM.FTX", "ROTATED.FTX", "PARABOLA.FTX", "OUT.FTX", "OUT.KEEP",
                             "FLOOR.BIN", "GARBAGE.FIL", CHILD_OUTPUT_FILE, CHILD_ERROR_FILE})
      unlink((dir + "/" + file).c_str());
    rmdir(dir.c_str());
  }
}

int bench_main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s PROGRAM_DIR REFERENCE_DIR SCRATCH_DIR [REPEATS]\n", argv[0]);
    return 2;
  }
  bench_run run;
  run.program_dir = argv[1];
  run.reference_dir = argv[2];
  run.scratch = argv[3];
  if (argc > 4) run.repeats = std::max(1, std::atoi(argv[4]));
  mkdir(run.scratch.c_str(), 0755);

  program_results frustum{"frustum", FRUSTUM_LIMIT, {}, {}};
  program_results transform{"transform", TRANSFORM_LIMIT, {}, {}};
  program_results dish{"dish", DISH_LIMIT, {}, {}};
  program_results modelfix{"modelfix", MODELFIX_LIMIT, {}, {}};
  for (const model_size* size : {&LARGE, &TENTH}) {
    frustum_and_transform(run, *size, frustum, transform);
    dish_alone(run, *size, dish);
    modelfix_of_dish(run, *size, modelfix);
  }
  for (const program_results* p : {&frustum, &transform, &dish, &modelfix}) add_rows(run, *p);
  add_hostile_rows(run, measure_hostile_inputs(run.program_dir, make_directory(run, "hostile"),
                                               run.repeats));
  reference_peaks(run);
  long own = own_anonymous_kb();
  remove_scratch(run);

  std::printf("Best of %d runs each; floors in %d-byte blocks, measured in the same run.\n",
              run.repeats, FLOOR_BLOCK_SIZE);
  std::printf("The runner's own resident anonymous memory, a lower bound of every peak: %s\n\n",
              kb_text(own).c_str());
  run.table.print(stdout);
  int faults = run.table.faults();
  int absent = run.table.absent();
  std::printf("\n%d figure(s) missed their limit or failed", faults);
  if (absent > 0) std::printf("; %d not measured (program or input missing)", absent);
  std::printf(".\n");
  return faults == 0 ? 0 : 1;
}

}  // namespace

}  // namespace ftx

int main(int argc, char** argv) { return ftx::bench_main(argc, argv); }
