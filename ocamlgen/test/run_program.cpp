/*
 * A run forks, points the child's three standard streams at files in a scratch directory, executes
 * the program, waits for it, then reads both outputs back and deletes the directory.
 */
#include "run_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace og_test {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

fs::path fresh_dir(const std::string& name) {
  // The process id keeps test processes running at once apart; within one process, reusing a name
  // wipes the earlier directory.
  const auto dir = fs::temp_directory_path() / ("og_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

result run_program(const fs::path& exe, const std::vector<std::string>& argv, const fs::path& cwd,
                   const std::string& input) {
  // Input and outputs go through files so that no pipe can fill up and block either side.
  const auto io = fresh_dir("io");
  write_file(io / "in", input);
  const pid_t pid = fork();
  if (pid == 0) {
    if (!freopen((io / "in").c_str(), "r", stdin) || !freopen((io / "out").c_str(), "w", stdout) ||
        !freopen((io / "err").c_str(), "w", stderr) || chdir(cwd.c_str()) != 0)
      _exit(127);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(exe.c_str(), args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal is reported as shells do, as 128 plus its number: signal 9 gives 137.
  result r{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), read_file(io / "out"),
           read_file(io / "err")};
  fs::remove_all(io);
  return r;
}

}  // namespace og_test
