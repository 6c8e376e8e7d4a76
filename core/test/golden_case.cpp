/*
 * Collects the fixtures under a folder and runs the probe on one of them in a child process,
 * returning its exit status and both output streams. Finding a case settles its arguments and the
 * file of expected text, but that text is neither read nor compared here. Setup errors in the
 * parent are thrown, while those in the child become status 127.
 */
#include "golden_case.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ormel_test {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

// Words are split at whitespace with no quoting, and only a whole word {} is replaced: "x={}"
// stays as written.
std::vector<std::string> split_args(const std::string& line, const std::string& file) {
  std::vector<std::string> args;
  std::istringstream words(line);
  for (std::string word; words >> word;) args.push_back(word == "{}" ? file : word);
  return args;
}

// A case's own file replaces the group's arguments and is not merged with them; having neither
// file throws.
std::string args_line(const fs::path& input) {
  auto own = fs::path(input).replace_extension(".args");
  if (fs::exists(own)) return read_file(own);
  return read_file(input.parent_path() / "args");
}

}  // namespace

std::vector<golden_case> find_golden_cases(const fs::path& root) {
  std::vector<golden_case> cases;
  if (!fs::exists(root)) return cases;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".ormel") continue;
    golden_case c;
    c.input = entry.path();
    c.args = split_args(args_line(c.input), c.input.filename().string());
    c.expect_failure = c.input.stem().string().starts_with("fail_");
    c.expected = fs::path(c.input).replace_extension(c.expect_failure ? ".err" : ".out");
    cases.push_back(std::move(c));
  }
  // Directory iteration has no specified order, so sorting keeps runs comparable.
  std::sort(cases.begin(), cases.end(),
            [](const auto& a, const auto& b) { return a.input < b.input; });
  return cases;
}

namespace {

std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(fd);
  return text;
}

}  // namespace

probe_result run_probe(const fs::path& probe, const golden_case& c) {
  // stderr goes to a file so that a large stdout cannot block the child.
  auto err_path = fs::temp_directory_path() / ("ormel_golden_" + std::to_string(getpid()));
  int out_pipe[2];
  if (pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid == 0) {
    close(out_pipe[0]);
    dup2(out_pipe[1], 1);
    if (!freopen(err_path.c_str(), "w", stderr)) _exit(127);
    if (chdir(c.input.parent_path().c_str()) != 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(probe.c_str())};
    for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(probe.c_str(), argv.data());
    _exit(127);
  }
  // The parent must drop its write end, or drain would wait forever for the end of the pipe.
  close(out_pipe[1]);
  probe_result result;
  // Draining comes before waiting, as a child blocked on a full pipe would never exit.
  result.out = drain(out_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal maps above 128, so signal 11 gives 139.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.err = read_file(err_path);
  fs::remove(err_path);
  return result;
}

}  // namespace ormel_test
