// Runs ormelts in a scratch directory and collects what it printed, for the driver and
// golden tests.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ts_files.h"

namespace ts_process {

using namespace ts_files;

struct result {
  int status = -1;
  std::string out, err;
};

// Runs ormelts with `args` in `dir`; both outputs go through files so neither can block.
// With a file-size limit (in bytes), a write past it fails with EFBIG, as on a full disk.
inline result run_ormelts(const fs::path& dir, const std::vector<std::string>& args,
                          std::optional<rlim_t> file_size_limit = std::nullopt) {
  const auto out_path = dir / ".stdout", err_path = dir / ".stderr";
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
    if (file_size_limit) {
      const rlimit limit{*file_size_limit, *file_size_limit};
      if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        ::_exit(127);
    }
    std::vector<char*> argv{const_cast<char*>(ORMELTS)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(ORMELTS, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out_path), read_file(err_path)};
  fs::remove(out_path);
  fs::remove(err_path);
  return r;
}

}  // namespace ts_process
