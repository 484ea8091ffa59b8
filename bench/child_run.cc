#include "bench/child_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "bench/clock.h"

namespace ftx {

namespace {

// Opens `name` in `directory` for the child's output; -1 on failure.
int open_output(const std::string& directory, const char* name) {
  std::string path = directory + "/" + name;
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

}  // namespace

bool program_built(const std::string& program) { return access(program.c_str(), X_OK) == 0; }

child_result run_child(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& directory, std::string_view answers,
                       const child_setting& setting) {
  child_result result;
  // Standard input is a pipe.  Typed answers are short: the whole of them
  // fits in the pipe before the child starts, and the write end is closed
  // so the child sees the end.  A generated input is written into the pipe
  // by a writer process while the child reads it.
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return result;
  pid_t writer = -1, pipe_writer = -1;
  bool written;
  if (setting.generated_input) {
    writer = start_stream_writer(*setting.generated_input, pipe_ends[1]);
    written = writer > 0;
  } else {
    written = write(pipe_ends[1], answers.data(), answers.size()) == ssize_t(answers.size());
  }
  close(pipe_ends[1]);
  if (setting.named_pipe_stream) {
    pipe_writer =
        start_named_pipe_writer(*setting.named_pipe_stream, directory + "/" + setting.named_pipe);
    written = written && pipe_writer > 0;
  }
  int out = open_output(directory, CHILD_OUTPUT_FILE);
  int err = open_output(directory, CHILD_ERROR_FILE);
  if (!written || out < 0 || err < 0) {
    close(pipe_ends[0]);
    if (out >= 0) close(out);
    if (err >= 0) close(err);
    stop_stream_writer(writer);
    stop_stream_writer(pipe_writer);
    return result;
  }

  // Everything the child needs is prepared before the clock starts.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  double start = monotonic_seconds();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    dup2(pipe_ends[0], 0);
    dup2(out, 1);
    dup2(err, 2);
    // A pending alarm stays through the exec.
    if (setting.time_limit > 0) alarm(setting.time_limit);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipe_ends[0]);
  close(out);
  close(err);
  if (pid < 0) {
    stop_stream_writer(writer);
    stop_stream_writer(pipe_writer);
    return result;
  }

  int status = 0;
  struct rusage usage {};
  int waited;
  while ((waited = wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
  }
  result.seconds = monotonic_seconds() - start;
  stop_stream_writer(writer);
  stop_stream_writer(pipe_writer);
  if (waited < 0) return result;
  result.peak_kb = usage.ru_maxrss;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.started = result.exit_status != 127 && result.exit_status != 126;
  return result;
}

}  // namespace ftx
