// A large text is cut into parts at lines that begin with "type", one thread parsing each part
// from there as if the text began a definition at that line. A part's result stands only once
// the part before it, parsing on, reaches a definition that starts exactly at the cut: a cut
// inside a comment, a string or a doc text, or after a syntax error, fails that check, and the
// part before then parses on through the rejected part itself. Parts are checked in order, so
// the first error reported is the first in the text.
#include "ormel/parse_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "ormel/lexer.h"
#include "ormel/parser.h"
#include "ormel/parser_state.h"

namespace ormel::parser {

namespace {

constexpr std::size_t no_end = std::string::npos;
// The largest offset and line number that a position holds.
constexpr std::int64_t max_position = std::numeric_limits<std::int32_t>::max();

const token_fn& lexer_tokens() {
  static const token_fn next = lexer::token;
  return next;
}

// The start of the first line at or after `from` that begins with "type" and a blank.
std::size_t definition_line(std::string_view text, std::size_t from) {
  for (std::size_t i = from - 1; (i = text.find("\ntype", i)) != no_end; ++i) {
    const char c = text.data()[i + 5];  // the 0 byte after the text at its end
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return i + 1;
  }
  return no_end;
}

struct part {
  std::size_t start = 0;
  std::size_t end = no_end;  // where the next part starts
  std::int64_t breaks = 0;   // the line feeds from start to end
  std::unique_ptr<lexer::lexbuf> lb;
  std::unique_ptr<detail::state> parser;  // none when the part's position cannot be held
  ast::full_module m;                     // for a later part, its body only
  bool stopped = false;                   // at a definition at `end` or later
  std::exception_ptr error;
};

// How many parts a text of `size` bytes is cut into at most; 1: it is parsed in one pass.
std::size_t part_count(std::size_t size, const split_options& split) {
  if (size > static_cast<std::size_t>(max_position)) return 1;  // the lexer fails on it anyway
  const unsigned threads =
      split.max_threads > 0 ? split.max_threads : std::max(1U, std::thread::hardware_concurrency());
  return std::min<std::size_t>(threads, size / std::max<std::size_t>(split.min_part, 1));
}

// Near equal parts, cut where a line begins with "type"; fewer when such lines are rare.
std::vector<part> cut(std::string_view text, std::size_t count) {
  std::vector<part> parts(1);
  for (std::size_t k = 1; k < count; ++k) {
    const std::size_t from = std::max(text.size() / count * k, parts.back().start + 1);
    const std::size_t start = definition_line(text, from);
    if (start == no_end) break;
    parts.back().end = start;
    parts.emplace_back().start = start;
  }
  return parts;
}

// Runs f(0) .. f(count - 1), f(0) on the calling thread and the others on threads of their own
// (on the calling thread too, if no more threads can be started). `f` does not throw.
template <typename F>
void on_threads(std::size_t count, const F& f) {
  std::vector<std::jthread> threads;
  threads.reserve(count);
  std::size_t k = 1;
  try {
    for (; k < count; ++k) threads.emplace_back(f, k);
  } catch (const std::system_error&) {
  }
  for (std::size_t rest = k; rest < count; ++rest) f(rest);
  f(0);
}

// Parses every part from its start, at the position that lexing the text from `first` gives
// there; an error is kept for the check.
void parse_parts(std::string_view text, std::vector<part>& parts, const ast::position& first) {
  on_threads(parts.size(), [&](std::size_t k) {
    part& p = parts[k];
    const std::size_t end = std::min(p.end, text.size());
    p.breaks = std::count(text.begin() + static_cast<std::ptrdiff_t>(p.start),
                          text.begin() + static_cast<std::ptrdiff_t>(end), '\n');
  });
  std::int64_t line = first.pos_lnum;
  for (part& p : parts) {
    // A part whose line number is out of range is never reached: the line count fails before.
    if (line <= max_position) {
      const auto offset = static_cast<std::int32_t>(p.start);
      p.lb = std::make_unique<lexer::lexbuf>(
          text, ast::position{first.pos_fname, static_cast<std::int32_t>(line), offset, offset});
    }
    line += p.breaks;
  }
  on_threads(parts.size(), [&](std::size_t k) {
    part& p = parts[k];
    if (!p.lb) return;
    try {
      p.parser = std::make_unique<detail::state>(lexer_tokens(), *p.lb,
                                                 std::min(p.end, text.size()) - p.start);
      p.parser->defer_ids();
      if (k == 0) p.m.head = p.parser->head();
      p.stopped = p.parser->definitions(p.m.body, p.end);
    } catch (...) {
      p.error = std::current_exception();
    }
  });
}

// The parts whose starts the check accepts, in order, each having parsed on through the
// rejected parts after it; the last one may have failed.
std::vector<part*> checked(std::vector<part>& parts) {
  std::vector<part*> kept{&parts.front()};
  for (std::size_t k = 1; k < parts.size(); ++k) {
    part& p = *kept.back();
    if (p.error || !p.stopped) break;
    if (parts[k].parser && p.parser->next_start() == parts[k].start) {
      kept.push_back(&parts[k]);
      continue;
    }
    try {
      p.stopped = p.parser->definitions(p.m.body, parts[k].end);
    } catch (...) {
      p.error = std::current_exception();
    }
  }
  return kept;
}

// The module of the kept parts, their bodies joined; or the first error, once the shared types
// read before it have taken their ids, as they would have in one pass.
ast::full_module joined(std::vector<part>& parts) {
  const std::vector<part*> kept = checked(parts);
  const std::exception_ptr error = kept.back()->error;
  for (part* p : kept) p->parser->take_ids(!error);
  if (error) std::rethrow_exception(error);
  ast::full_module m{std::move(parts.front().m.head), {}};
  std::size_t size = 0;
  for (const part* p : kept) size += p->m.body.size();
  m.body.reserve(size);
  for (part* p : kept) {
    std::move(p->m.body.begin(), p->m.body.end(), std::back_inserter(m.body));
    ast::module_body().swap(p->m.body);
  }
  return m;
}

// The whole file, read to its end: `size`, the file's size when it was opened, is only a hint.
std::string read_whole(std::istream& in, const std::string& path, std::size_t size) {
  std::string text;
  std::size_t held = 0;
  for (std::size_t room = size + 1;; room = std::max(room, std::size_t{65536})) {
    text.resize(held + room);
    // A stream reports a failed read as the end of its input; errno tells the two apart.
    errno = 0;
    in.read(text.data() + held, static_cast<std::streamsize>(room));
    const auto got = static_cast<std::size_t>(in.gcount());
    held += got;
    if (got == room) continue;
    if (in.bad() || errno != 0)
      throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(), path);
    text.resize(held);
    return text;
  }
}

// parse_text of a text followed by a 0 byte.
ast::full_module parse_view(std::string_view text, const std::string& fname, std::int64_t lnum,
                            const split_options& split) {
  lexer::lexbuf whole(text, ast::position{});
  lexer::init_fname(whole, fname, lnum);
  const std::size_t count = part_count(text.size(), split);
  if (count < 2) return full_module(lexer_tokens(), whole);
  std::vector<part> parts = cut(text, count);
  if (parts.size() < 2) return full_module(lexer_tokens(), whole);
  parse_parts(text, parts, whole.lex_curr_p);
  return joined(parts);
}

struct descriptor {
  const int fd;
  ~descriptor() {
    if (fd >= 0) close(fd);
  }
};

// The file's `size` bytes, read in `count` slices at once, and a 0 byte after them; none when
// the file does not hold exactly that many bytes (it changed) or fails to be read.
std::unique_ptr<char[]> read_in_slices(const std::string& path, std::size_t size,
                                       std::size_t count) {
  const descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return nullptr;
  auto text = std::make_unique_for_overwrite<char[]>(size + 1);
  std::atomic<bool> complete = true;
  on_threads(count, [&](std::size_t k) {
    std::size_t at = size / count * k;
    const std::size_t end = k + 1 == count ? size : size / count * (k + 1);
    while (at < end) {
      const ssize_t got = pread(file.fd, text.get() + at, end - at, static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        complete = false;
        return;
      }
      at += static_cast<std::size_t>(got);
    }
  });
  char more = 0;
  if (!complete || pread(file.fd, &more, 1, static_cast<off_t>(size)) != 0) return nullptr;
  text[size] = '\0';
  return text;
}

}  // namespace

ast::full_module parse_text(const std::string& text, const std::string& fname, std::int64_t lnum,
                            const split_options& split) {
  return parse_view(text, fname, lnum, split);
}

ast::full_module parse_file(const std::string& path, const std::string& fname, std::int64_t lnum,
                            const split_options& split) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::system_error(errno, std::generic_category(), path);
  // A file too small for parts is read as a stream, holding no more of it at once than the lexer
  // needs.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      part_count(static_cast<std::size_t>(st.st_size), split) < 2) {
    lexer::lexbuf lb(in, path);
    lexer::init_fname(lb, fname, lnum);
    return full_module(lexer_tokens(), lb);
  }
  // Read through a descriptor of its own, on several threads; a file that changes meanwhile
  // is read again, whole, from the stream.
  const auto size = static_cast<std::size_t>(st.st_size);
  if (const auto text = read_in_slices(path, size, part_count(size, split)))
    return parse_view({text.get(), size}, fname, lnum, split);
  return parse_text(read_whole(in, path, size), fname, lnum, split);
}

}  // namespace ormel::parser
