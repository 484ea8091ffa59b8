#include "bench/hostile_inputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>

#include "bench/floors.h"

namespace ftx {

namespace {

constexpr int64_t LONG_LINE_SIZE = 200'000'000;
constexpr int64_t NUL_RUN_SIZE = 300'000'000;
// /dev/zero as the model ends at once in the end-of-file stop; a run that
// reads it without end is ended here, its memory still bounded.
constexpr unsigned ENDLESS_MODEL_SECONDS = 30;

// The model that the hostile inputs are made of: frustum's 9 facets.
constexpr const char* SMALL_FRUSTUM_ANSWERS = "2\n1 1\n9\n";
constexpr const char* NO_MOVE_ANSWERS = "1 1 1\n0 0 0\n0\n0\n0\n";

}  // namespace

std::vector<hostile_figure> measure_hostile_inputs(const std::string& program_dir,
                                                   const std::string& directory, int repeats) {
  auto path = [&](const std::string& name) { return directory + "/" + name; };
  auto program = [&](const char* name) { return program_dir + "/" + name; };
  std::vector<hostile_figure> figures;

  measurement made = measure(program("frustum"), {}, directory, SMALL_FRUSTUM_ANSWERS, 1, [] {});
  const std::string model =
      made.built && made.failure.empty() ? file_text(path("FRUSTRUM.FTX")) : "";
  unlink(path("FRUSTRUM.FTX").c_str());
  const size_t title_end = model.find("\r\n");
  const bool have_model = title_end != std::string::npos;

  // Runs one program on one input, `prepare` making the input before each
  // run; `check_output` (if given) says what is wrong with what a run wrote.
  auto run = [&](std::string figure, const char* name, std::vector<std::string> arguments,
                 std::string answers, bool needs_model, const std::function<void()>& prepare,
                 const child_setting& setting = {}, const expected_end& end = {},
                 const std::function<std::string()>& check_output = nullptr) {
    hostile_figure h;
    h.figure = std::move(figure);
    if (needs_model && !have_model) {
      h.runs.built = program_built(program(name));
      h.absent = h.runs.built ? "needs FRUSTRUM.FTX from frustum" : "not built";
    } else {
      h.runs = measure(program(name), arguments, directory, answers, repeats, prepare, nullptr,
                       setting, end);
      if (h.runs.built && h.runs.failure.empty() && check_output) h.runs.failure = check_output();
    }
    figures.push_back(std::move(h));
  };
  auto fresh_named_pipe = [&](const char* name) {
    unlink(path(name).c_str());
    mkfifo(path(name).c_str(), 0644);
  };

  // The first line, the title, 200 MB long.
  const generated_stream long_title = {{model.substr(0, title_end), 1},
                                       {"X", LONG_LINE_SIZE},
                                       {model.substr(have_model ? title_end : 0), 1}};
  child_setting long_title_pipe;
  long_title_pipe.named_pipe = "LONG.FTX";
  long_title_pipe.named_pipe_stream = &long_title;
  run("modelfix of a 200 MB first line", "modelfix", {"LONG", "OUT"}, "", true,
      [&] {
        unlink(path("OUT.FTX").c_str());
        fresh_named_pipe("LONG.FTX");
      },
      long_title_pipe);

  // The model and 300 MB of NUL bytes, as a hole at the end of the file.
  if (FILE* f = have_model ? std::fopen(path("NULS.FTX").c_str(), "wb") : nullptr) {
    std::fwrite(model.data(), 1, model.size(), f);
    std::fclose(f);
    truncate(path("NULS.FTX").c_str(), off_t(model.size()) + NUL_RUN_SIZE);
  }
  run("modelfix of a model and 300 MB of NULs", "modelfix", {"NULS", "OUT"}, "", true,
      [&] { unlink(path("OUT.FTX").c_str()); });
  run("transform of a model and 300 MB of NULs", "transform", {"NULS", "MOVED"}, NO_MOVE_ANSWERS,
      true, [&] { unlink(path("MOVED.FTX").c_str()); });

  // A line of 200 MB after the facets, which transform copies whole.
  const generated_stream long_last_line = {
      {model, 1}, {"END OF MODEL", 1}, {"x", LONG_LINE_SIZE}, {"\r\n", 1}};
  child_setting long_last_line_pipe;
  long_last_line_pipe.named_pipe = "TAIL.FTX";
  long_last_line_pipe.named_pipe_stream = &long_last_line;
  run("transform of a 200 MB line after the nodes", "transform", {"TAIL", "MOVED"},
      NO_MOVE_ANSWERS, true,
      [&] {
        unlink(path("MOVED.FTX").c_str());
        fresh_named_pipe("TAIL.FTX");
      },
      long_last_line_pipe, {}, [&]() -> std::string {
        int64_t size = file_size(path("MOVED.FTX"));
        if (size > LONG_LINE_SIZE) return "";
        return "MOVED.FTX holds " + std::to_string(size) + " bytes, without the long line";
      });
  unlink(path("MOVED.FTX").c_str());

  // The height answered with 200 MB of blanks after it.
  const generated_stream long_answer = {{"2", 1}, {" ", LONG_LINE_SIZE}, {"\n1 1\n9\n", 1}};
  child_setting long_answer_input;
  long_answer_input.generated_input = &long_answer;
  run("frustum with a 200 MB console answer", "frustum", {}, "", false,
      [&] { unlink(path("FRUSTRUM.FTX").c_str()); }, long_answer_input);

  child_setting limited;
  limited.time_limit = ENDLESS_MODEL_SECONDS;
  expected_end end_of_file_stop{1, "F6501: READ(ZERO.FTX)", true};
  run("modelfix of /dev/zero", "modelfix", {"ZERO", "OUT"}, "", false,
      [&] {
        unlink(path("OUT.FTX").c_str());
        unlink(path("ZERO.FTX").c_str());
        symlink("/dev/zero", path("ZERO.FTX").c_str());
      },
      limited, end_of_file_stop);

  for (const char* name : {"LONG.FTX", "NULS.FTX", "TAIL.FTX", "ZERO.FTX", "OUT.FTX", "MOVED.FTX",
                           "FRUSTRUM.FTX", CHILD_OUTPUT_FILE, CHILD_ERROR_FILE})
    unlink(path(name).c_str());
  return figures;
}

}  // namespace ftx
