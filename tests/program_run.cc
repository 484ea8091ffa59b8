/*
 * Runs a program in process or as a child process and gathers its exit status and outputs in a
 * run_result. For a child, the parent makes the pipes or the terminal and forks; the child puts
 * its streams in place, applies the run_conditions and executes the program. The parent then polls
 * both outputs until they end, and only after that waits for the exit status. The rest builds and
 * splits expected texts and keeps a temporary directory for each test.
 */
#include "tests/program_run.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "model/runtime.h"

namespace ftx::testing {

run_result run_in_memory(memory_platform& sys, void (*body)(),
                         const std::vector<std::string>& arguments) {
  // The views point into `arguments`, which must stay unchanged until run_program returns.
  std::vector<std::string_view> views(arguments.begin(), arguments.end());
  run_result result;
  result.exit_status = run_program(sys, views, body);
  result.standard_output = sys.standard_output;
  result.error_output = sys.error_output;
  return result;
}

std::string program_path(const std::string& program) {
  return std::string(FACETRIX_BIN_DIR) + "/" + program;
}

namespace {

// In the child before it becomes the program: the limits and privileges
// that are set there.
void apply_conditions(const run_conditions& conditions) {
  if (conditions.file_size >= 0) {
    // Writing beyond the limit then fails with EFBIG instead of a signal.
    signal(SIGXFSZ, SIG_IGN);
    // Both the limit and the ignored signal stay in force across execv.
    rlimit limit{rlim_t(conditions.file_size), rlim_t(conditions.file_size)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
  }
  if (conditions.permissions_bind && geteuid() == 0) {
    // Out of the bounding set, so that the program does not regain them
    // when it starts, and out of the sets of this process.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface takes two 32-bit words for each set. The three capabilities have
    // numbers below 32, so only sets[0] changes.
    __user_cap_data_struct sets[2]{};
    if (syscall(SYS_capget, &header, sets) != 0) _exit(125);
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
      if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) _exit(125);
      sets[0].effective &= ~(1u << capability);
      sets[0].permitted &= ~(1u << capability);
      sets[0].inheritable &= ~(1u << capability);
    }
    if (syscall(SYS_capset, &header, sets) != 0) _exit(125);
  }
  // The limit itself is not set here; run_executable lowers it from the parent.
  if (conditions.open_files >= 0) {
    // The lowest free descriptors are then those the program's opens take.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
  }
  for (int fd : conditions.refusing_streams) {
    // A read from a write-only descriptor, or a write to a read-only one, fails with EBADF.
    int held = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (held < 0 || dup2(held, fd) < 0) _exit(125);
    close(held);
  }
  if (conditions.broken_output) {
    int ends[2];
    if (pipe(ends) != 0 || dup2(ends[1], 1) < 0) _exit(125);
    // With both ends closed, descriptor 1 is the write end of a pipe that has no reader. Writing
    // to it raises SIGPIPE, or fails with EPIPE where that signal is ignored.
    close(ends[0]);
    close(ends[1]);
  }
  // Comes after the steps above because open and pipe take the lowest free numbers and would
  // otherwise land on the streams meant to stay closed.
  for (int fd : conditions.closed_streams) close(fd);
  if (conditions.time_limit >= 0) alarm(unsigned(conditions.time_limit));
}

// Never returns: 126 stands for a failed chdir, 125 for a condition that could not be set and 127
// for a failed execv. It leaves by _exit, so that the forked copy of the test process runs no exit
// handlers and does not flush buffers it shares with the parent.
[[noreturn]] void exec_program(const std::string& program, const std::string& directory,
                               const std::vector<std::string>& arguments,
                               const run_conditions& conditions = {}) {
  if (chdir(directory.c_str()) != 0) _exit(126);
  apply_conditions(conditions);
  std::string path = program_path(program);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  // execv needs the closing null. The other pointers refer to `path` and `arguments`, which live
  // until the call.
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  _exit(127);
}

// Exit codes are at most 255, so a value above 1000 surely means a signal: ending by SIGALRM,
// number 14, gives 1014.
int wait_status(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 1000 + WTERMSIG(status);
}

}  // namespace

run_result run_executable(const std::string& program, const std::string& directory,
                          const std::string& input, const std::vector<std::string>& arguments) {
  return run_executable(program, directory, input, arguments, run_conditions{});
}

run_result run_executable(const std::string& program, const std::string& directory,
                          const std::string& input, const std::vector<std::string>& arguments,
                          const run_conditions& conditions) {
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // A copy of in[1] left open in the child would keep its own standard input from ever ending.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    exec_program(program, directory, arguments, conditions);
  }
  // The parent must drop the child's ends, or reading the outputs would never reach their end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A program may end without reading its input; the write then fails here instead of killing the
  // test process. The setting stays for the rest of the process.
  signal(SIGPIPE, SIG_IGN);
  run_result result;
  size_t written = 0;
  int to_child = in[1];
  if (input.empty()) {
    close(to_child);
    to_child = -1;
  }
  // The input waits while a lowered limit of open files waits for the
  // program's first output.
  bool limit_pending = conditions.open_files >= 0;
  bool out_open = true, err_open = true;
  char buffer[65536];
  while (out_open || err_open) {
    // Stands before the poll list is built, so the limit is in force before the first input byte
    // is sent.
    if (limit_pending && (!result.standard_output.empty() || !result.error_output.empty())) {
      rlimit limit{rlim_t(conditions.open_files), rlim_t(conditions.open_files)};
      if (prlimit(pid, RLIMIT_NOFILE, &limit, nullptr) != 0) throw std::runtime_error("prlimit");
      limit_pending = false;
    }
    pollfd fds[3];
    int n = 0;
    if (out_open) fds[n++] = {out[0], POLLIN, 0};
    if (err_open) fds[n++] = {err[0], POLLIN, 0};
    // Listed only while there is input to send; a writable pipe would otherwise wake the poll
    // again and again.
    if (to_child >= 0 && !limit_pending) fds[n++] = {to_child, POLLOUT, 0};
    if (poll(fds, nfds_t(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      // A hang-up also sets revents, so the read below runs and finds the end of the stream.
      if (!fds[i].revents) continue;
      if (fds[i].fd == to_child) {
        ssize_t w = write(to_child, input.data() + written, input.size() - written);
        if (w > 0) written += size_t(w);
        // Closing after the last byte gives the program its end of input. A failed write also ends
        // the sending, and -1 keeps the descriptor out of later polls.
        if (w < 0 || written == input.size()) {
          close(to_child);
          to_child = -1;
        }
        continue;
      }
      ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
      if (r <= 0) {
        (fds[i].fd == out[0] ? out_open : err_open) = false;
        continue;
      }
      std::string& kept = fds[i].fd == out[0] ? result.standard_output : result.error_output;
      kept.append(buffer, size_t(r));
    }
  }
  if (to_child >= 0) close(to_child);
  close(out[0]);
  close(err[0]);
  // Waiting before the outputs are drained could hang, as a program blocked on a full pipe does
  // not exit.
  result.exit_status = wait_status(pid);
  return result;
}

run_result run_executable_on_terminal(const std::string& program, const std::string& directory,
                                      const std::string& input,
                                      const std::vector<std::string>& arguments) {
  int err[2];
  if (pipe(err)) throw std::runtime_error("pipe");
  termios settings{};
  // Canonical input without echo or signals (Ctrl-Z is a character), and
  // output passed on as written.
  settings.c_iflag = 0;
  settings.c_oflag = 0;
  settings.c_cflag = CS8 | CREAD | CLOCAL;
  settings.c_lflag = ICANON;
  // The master stays open until the outputs end, so the program sees an end of input only where
  // `input` holds this character, Ctrl-D.
  settings.c_cc[VEOF] = 4;
  settings.c_cc[VMIN] = 1;
  cfsetispeed(&settings, B38400);
  cfsetospeed(&settings, B38400);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, &settings, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty");
  if (pid == 0) {
    // forkpty has put the terminal on 0, 1 and 2; only the error output is moved to a pipe, to be
    // collected apart.
    dup2(err[1], 2);
    close(err[0]);
    close(err[1]);
    exec_program(program, directory, arguments);
  }
  close(err[1]);
  run_result result;
  // The line discipline holds typed lines until the program reads them.
  size_t written = 0;
  while (written < input.size()) {
    ssize_t w = write(master, input.data() + written, input.size() - written);
    if (w <= 0) break;
    written += size_t(w);
  }
  char buffer[65536];
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    pollfd fds[2];
    int n = 0;
    if (out_open) fds[n++] = {master, POLLIN, 0};
    if (err_open) fds[n++] = {err[0], POLLIN, 0};
    if (poll(fds, nfds_t(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
      // On Linux, reading the master fails with EIO once the program's side is closed, so an error
      // here is the normal end of the output.
      if (r <= 0) {
        (fds[i].fd == master ? out_open : err_open) = false;
        continue;
      }
      std::string& kept = fds[i].fd == master ? result.standard_output : result.error_output;
      kept.append(buffer, size_t(r));
    }
  }
  close(master);
  close(err[0]);
  result.exit_status = wait_status(pid);
  return result;
}

std::string copied_line(const std::string& line) {
  // "AB" gets 78 blanks and the line end, 82 bytes in all. A longer line is kept whole, and the
  // test keeps the unsigned subtraction from wrapping.
  return line + std::string(line.size() < 80 ? 80 - line.size() : 0, ' ') + "\r\n";
}

std::string integer_record(std::initializer_list<int> values) {
  std::string record = " ";
  for (int v : values) {
    std::string text = std::to_string(v);
    // The first number follows the record's leading blank directly and later ones get a blank
    // between, so three values take 1 + 11 + 12 + 12 = 36 columns. The longest 32-bit int,
    // -2147483648, has 11 characters, so the padding is never negative.
    record += (record.size() > 1 ? " " : "") + std::string(11 - text.size(), ' ') + text;
  }
  return record + "\r\n";
}

std::vector<std::string> lines_of(const std::string& file) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < file.size();) {
    size_t end = file.find("\r\n", start);
    // A last line without a line end still counts: "a\r\nb" and "a\r\nb\r\n" both give two lines,
    // and an empty file gives none.
    if (end == std::string::npos) end = file.size();
    lines.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Tries it out in a child, because dropped capabilities could not be regained by the test process.
// Status 125 from apply_conditions also counts as false.
bool permissions_bind_in_runs() {
  scratch_directory dir;
  dir.write("READ.ONLY", "");
  if (chmod(dir.file("READ.ONLY").c_str(), 0444) != 0) return false;
  run_conditions conditions;
  conditions.permissions_bind = true;
  pid_t pid = fork();
  if (pid == 0) {
    apply_conditions(conditions);
    int fd = open(dir.file("READ.ONLY").c_str(), O_WRONLY);
    // _exit skips the destructor of `dir`, which would otherwise remove the directory while the
    // parent still uses it.
    _exit(fd < 0 && errno == EACCES ? 0 : 1);
  }
  return pid > 0 && wait_status(pid) == 0;
}

scratch_directory::scratch_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "facetrix-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so `pattern` then holds the real path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

scratch_directory::~scratch_directory() {
  std::error_code ignored;
  // A test may have taken write permission from the directory, which would stop the removal. The
  // error_code forms keep the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

bool scratch_directory::read(const std::string& name, std::string* content) const {
  // Binary, so that the bytes are compared as they stand. An empty file gives "" and true, unlike
  // a missing one.
  std::ifstream in(file(name), std::ios::binary);
  if (!in) {
    content->clear();
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  *content = all.str();
  return true;
}

void scratch_directory::write(const std::string& name, const std::string& content) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out << content;
}

std::map<std::string, std::string> scratch_directory::entries() const {
  std::map<std::string, std::string> all;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    std::string name = entry.path().filename().string();
    // Links are tested first because is_directory follows them and would show a link to a
    // directory as "/".
    if (entry.is_symlink())
      all[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    else if (entry.is_directory())
      all[name] = "/";
    else
      read(name, &all[name]);
  }
  return all;
}

}  // namespace ftx::testing
