#include "ormel/output_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <system_error>
#include <utility>

namespace ormel::output_file {

namespace {

[[noreturn]] void fail(int error, const std::string& path) {
  throw std::system_error(error, std::generic_category(), path);
}

// The signals that end a run and can be caught (SIGKILL cannot): on each, the temporary files
// not yet renamed are removed before the run ends as the signal says.
constexpr int ending_signals[] = {SIGHUP, SIGINT, SIGTERM};

// The temporary files not yet renamed. Changed only while the ending signals are blocked, so
// that the handler never reads it half changed.
std::vector<const char*>& temporaries() {
  static std::vector<const char*> paths;
  return paths;
}

extern "C" void remove_temporaries(int signal) {
  for (const char* path : temporaries()) ::unlink(path);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Blocks the ending signals for as long as it lives.
class signals_blocked {
 public:
  signals_blocked() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : ending_signals) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, &before_);
  }
  signals_blocked(const signals_blocked&) = delete;
  signals_blocked& operator=(const signals_blocked&) = delete;
  ~signals_blocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_;
};

// Installs the handler once, for each ending signal whose action is still the default: a run
// started with a signal ignored keeps ignoring it, and a program that links the library and
// handles a signal itself keeps its handler.
void handle_ending_signals() {
  [[maybe_unused]] static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = remove_temporaries;
    sigemptyset(&action.sa_mask);
    for (const int s : ending_signals) sigaddset(&action.sa_mask, s);
    for (const int s : ending_signals) {
      struct sigaction before {};
      if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_DFL &&
          (before.sa_flags & SA_SIGINFO) == 0)
        sigaction(s, &action, nullptr);
    }
    return true;
  }();
}

void forget(const char* temporary) {
  const signals_blocked blocked;
  auto& paths = temporaries();
  paths.erase(std::remove(paths.begin(), paths.end(), temporary), paths.end());
}

}  // namespace

staged_file::staged_file(std::string path) : path_(std::move(path)) {
  handle_ending_signals();
  // A signal between creating the temporary and remembering it would leave it behind.
  const signals_blocked blocked;
  for (int attempt = 0;; ++attempt) {
    temporary_ = path_ + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    // Created new, never through a file or link already there.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporaries().push_back(temporary_.c_str());
      return;
    }
    if (errno != EEXIST || attempt >= 100) fail(errno, path_);
  }
}

staged_file::~staged_file() {
  if (fd_ >= 0) ::close(fd_);
  if (!renamed_) {
    std::remove(temporary_.c_str());
    forget(temporary_.c_str());
  }
}

void staged_file::write(std::string_view text) {
  for (std::size_t done = 0; done < text.size();) {
    const auto n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno, path_);
    done += static_cast<std::size_t>(n);
  }
}

void staged_file::close() {
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) fail(errno, path_);
}

void replace_all(const std::vector<staged_file*>& files) {
  for (auto* f : files) f->close();
  // A signal between two renames would leave new files beside old ones: it waits until all
  // are renamed, or one rename failed.
  const signals_blocked blocked;
  for (auto* f : files) {
    if (std::rename(f->temporary_.c_str(), f->path_.c_str()) != 0) fail(errno, f->path_);
    f->renamed_ = true;
    forget(f->temporary_.c_str());
  }
}

void staged_text::hand_over(std::string_view text) {
  // After a failure the text can no longer reach the file: it is dropped.
  if (!failure_) try {
      open_().write(text);
    } catch (const std::system_error&) {
      failure_ = std::current_exception();
    }
}

void staged_text::append_large(std::string_view text) {
  if (!open_) {
    text_ += text;
    return;
  }
  spill();
  hand_over(text);
}

void staged_text::spill() {
  hand_over(text_);
  // A piece far larger than the spill size (a schema's type definitions) would keep its room
  // until the text is finished.
  if (text_.capacity() > 4 * spill_size)
    std::string().swap(text_);
  else
    text_.clear();
}

std::string staged_text::finish() && {
  if (!open_) return std::move(text_);
  spill();
  if (failure_) std::rethrow_exception(failure_);
  return {};
}

void write_all(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<std::unique_ptr<staged_file>> staged;
  for (const auto& [path, text] : files) {
    staged.push_back(std::make_unique<staged_file>(path));
    staged.back()->write(text);
  }
  std::vector<staged_file*> all;
  for (const auto& f : staged) all.push_back(f.get());
  replace_all(all);
}

void print_stdout(std::initializer_list<std::string_view> pieces) {
  errno = 0;
  const auto failed = [] {
    throw std::system_error(errno, std::generic_category(), "standard output");
  };
  for (const auto text : pieces)
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) failed();
  if (std::fflush(stdout) != 0) failed();
}

}  // namespace ormel::output_file
