/*
 * Shared pieces for emitting OCaml source: reading the schema, ordering its definitions, composing
 * text such as function heads, type annotations and the file preamble, and delivering the result.
 * Type text for annotations comes from an unfolder that replaces generated type names by their
 * structure and closes recursion with an alias. Output is an interface and an implementation,
 * gathered separately and joined in `write_ocaml`, which prints them as one constrained structure
 * or replaces a pair of files. The files open on first use and are replaced only after both texts
 * have finished without an exception.
 */
#include "ormelgen_emit/common/ox_emit.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <unordered_set>
#include <utility>

#include "ormel/output_file.h"
#include "ormel/quote.h"
#include "ormelgen_emit/common/overloaded.h"

namespace ormelgen_emit::ox_emit {

ormel::util::loaded load(const settings& s, const ormel::annot::annot_schema& schema) {
  ormel::util::load_options options;
  options.annot_schema = schema;
  options.inherit_fields = true;
  options.inherit_variants = true;
  options.pos_fname = s.pos_fname;
  options.pos_lnum = s.pos_lnum.value_or(1);
  if (s.input_file) return ormel::util::load_file(*s.input_file, options);
  return ormel::util::read_channel(std::cin, options);
}

// The flag of a group says whether it is recursive. With `all_rec` the whole body becomes one
// recursive group in its given order; otherwise groups follow the dependency sort, and only cycles
// are flagged.
ocaml::module_groups sort_body(const ormel::ast::module_body& body, bool all_rec) {
  if (all_rec) return {{true, body}};
  ocaml::module_groups groups;
  for (auto& g : ormel::util::tsort(body)) groups.emplace_back(g.is_cycle, std::move(g.items));
  return groups;
}

std::string preamble(const settings& s, const std::string& typedefs) {
  const auto& file = s.input_file;
  const auto slash = file ? file->find_last_of('/') : std::string::npos;
  // Only the last path component is kept, so "a/b/t.x" is named as "t.x" in quotes. A path without
  // a slash is used whole, and standard input is named without quotes.
  const auto name =
      file ? ormel::quote(slash == std::string::npos ? *file : file->substr(slash + 1)) : "stdin";
  code_text out;
  // Warning 30 is off since records of one recursive group may share labels, as schemas allow.
  out.emit(R"(
    (* Auto-generated from $file$ *)
    [@@@ocaml.warning "-27-30-32-33-35-39"]
    $opens$

  )"_code,
           {{"file", name}, {"opens", [&] {
              for (const auto& m : s.opens) out.emit("open $module$"_code, {{"module", m}});
            }}});
  std::string text(out.view());
  // The type definitions end their last line, an empty one when there are none; an empty line
  // comes before the functions.
  if (s.with_typedefs)
    fmt::format_to(std::back_inserter(text), "{}\n{}", typedefs, s.with_fundefs ? "\n" : "");
  return text;
}

std::function<bool(const ormel::ast::type_def&)> names_other_module(ocaml::target t) {
  // The target is captured by value, so the predicate stays usable after this call returns.
  return [t](const ormel::ast::type_def& d) {
    return ocaml::get_ocaml_module_and_t(t, d.name, d.annot).has_value();
  };
}

namespace {

using substitution = std::unordered_map<std::string, ocaml::expr_ptr>;

using ocaml_expr_variant =
    std::variant<ocaml::Sum, ocaml::Record, ocaml::Tuple, ocaml::Name, ocaml::Tvar, ocaml::Alias>;

// A name being unfolded: the variable that stands for it inside its own expansion (a recursive
// polymorphic variant); `used` once it does.
struct unfolding {
  std::string var;
  bool used = false;
};

// Rebuilds a type expression with names found in `defs_` replaced by their bodies. The call
// operator walks the structure and substitutes variables from `env`; `name` expands one definition
// and calls back into the operator with a new environment. A name met again inside its own
// expansion becomes a variable, which is what ends the recursion.
class unfolder {
 public:
  unfolder(const generated_types& defs, const std::vector<std::string>& taken)
      : defs_(defs), taken_(taken) {}

  ocaml::expr_ptr operator()(const substitution& env, const ocaml::expr_ptr& e) {
    auto each = [&](const std::vector<ocaml::expr_ptr>& items) {
      std::vector<ocaml::expr_ptr> out;
      for (const auto& item : items) out.push_back((*this)(env, item));
      return out;
    };
    return std::visit(overloaded{
                          [&](const ocaml::Tvar& v) {
                            const auto found = env.find(v.name);
                            // A variable without a binding belongs to the annotation itself and
                            // stays as it is.
                            return found == env.end() ? e : found->second;
                          },
                          [&](const ocaml::Name& n) { return name(n.name, each(n.args)); },
                          [&](const ocaml::Tuple& t) { return make(ocaml::Tuple{each(t.elements)}); },
                          [&](const ocaml::Sum& s) {
                            // Nodes are shared and const, so the change is made on a copy. Docs
                            // are dropped from it and do not reach the annotation text.
                            auto copy = s;
                            for (auto& v : copy.variants) {
                              if (v.arg) v.arg = (*this)(env, v.arg);
                              v.doc.reset();
                            }
                            return make(std::move(copy));
                          },
                          [&](const ocaml::Record& r) {
                            auto copy = r;
                            for (auto& f : copy.fields) {
                              f.type = (*this)(env, f.type);
                              f.doc.reset();
                            }
                            return make(std::move(copy));
                          },
                          [&](const ocaml::Alias& a) {
                            return make(ocaml::Alias{(*this)(env, a.type), a.var});
                          },
                      },
                      static_cast<const ocaml_expr_variant&>(*e));
  }

 private:
  static ocaml::expr_ptr make(auto node) {
    return std::make_shared<const ocaml::ocaml_expr>(std::move(node));
  }

  // `args` are already expanded in the caller's environment, so the definition's body needs
  // bindings for its own parameters only.
  ocaml::expr_ptr name(const std::string& name, std::vector<ocaml::expr_ptr> args) {
    const auto found = defs_.find(name);
    if (found == defs_.end()) return make(ocaml::Name{name, std::move(args)});
    // The key holds the arguments' text too, so "t int" met inside "t string" is a different
    // unfolding and gets expanded rather than tied to the outer variable.
    std::string key = name;
    for (const auto& a : args) key.append(" ").append(ocaml::ocaml_of_expr(*a));
    if (const auto open = open_.find(key); open != open_.end()) {
      auto& u = stack_[open->second];
      u.used = true;
      return make(ocaml::Tvar{u.var});
    }
    // The variable is the type's name, made unique among the annotation's variables; a
    // generated name (_2) loses its underscore, which OCaml reserves for weak variables.
    std::string var = name;
    while (var.starts_with('_')) var.erase(0, 1);
    // An OCaml variable cannot start with a digit: "_2" has become "2" above and is now "t2".
    if (var.empty() || std::isdigit(static_cast<unsigned char>(var[0]))) var = "t" + var;
    while (std::ranges::find(taken_, var) != taken_.end() || vars_.contains(var)) var += "_";
    const auto& [params, body] = found->second;
    // A fresh environment keeps the caller's variables out of the body, where the same letter may
    // mean another parameter. A parameter without an argument stays unbound.
    substitution inner;
    for (std::size_t i = 0; i < params.size() && i < args.size(); ++i)
      inner.emplace(params[i], args[i]);
    // The size before the push is the index of the entry pushed below. All three records must be
    // in place before the body is visited, or a recursive mention would not be recognised.
    open_.emplace(key, stack_.size());
    vars_.insert(var);
    stack_.push_back({var});
    auto type = (*this)(inner, body);
    // Read before the pop, since a nested mention sets the flag on the stack entry.
    const bool used = stack_.back().used;
    stack_.pop_back();
    vars_.erase(var);
    open_.erase(key);
    // A recursive t with cases `A and `B of t becomes "[ `A | `B of 't ] as 't". A type that never
    // mentions itself needs no alias.
    return used ? make(ocaml::Alias{std::move(type), std::move(var)}) : type;
  }

  // Both are references, so the caller's objects must outlive the unfolder.
  const generated_types& defs_;
  const std::vector<std::string>& taken_;
  // The names being unfolded, outermost first; the same indexed by their name and arguments'
  // text, and their variables: looked up at every name of a deep type.
  std::vector<unfolding> stack_;
  std::unordered_map<std::string, std::size_t> open_;
  std::unordered_set<std::string> vars_;
};

}  // namespace

// Puts the unfolded type on one line: each line break, together with the spaces indenting the next
// line, becomes a single space. `vars` are the variable names that aliases must not reuse.
std::string unfolded_type(const generated_types& unfolded, const std::vector<std::string>& vars,
                          const ocaml::expr_ptr& e) {
  const auto text = ocaml::ocaml_of_expr(*unfolder(unfolded, vars)({}, e));
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      line += text[i];
      continue;
    }
    while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
    line += ' ';
  }
  return line;
}

// Explicitly quantified type in OCaml's form, as "'a 'b. type". It needs at least one parameter,
// since with none the text would start with a bare dot.
std::string poly_type_text(const std::vector<std::string>& params, std::string_view type) {
  return fmt::format("{}. {}", fmt::join(ocaml::type_vars(params), " "), type);
}

void append_full_type_name(std::string& out, const std::vector<std::string>& params,
                           std::string_view name) {
  // As ocaml::type_application writes the variables: "'a t", "('a, 'b) t".
  if (params.size() > 1) out += '(';
  for (const auto& p : params) {
    // Addresses are compared, not names, so the separator depends on position alone.
    if (&p != &params.front()) out += ", ";
    out += '\'';
    out += p;
  }
  if (params.size() > 1) out += ')';
  if (!params.empty()) out += ' ';
  out += name;
}

// `poly` takes precedence over `annot`. A polymorphic annotation covers the whole function, so the
// arguments move behind the equals sign: "f w x" with "'a. T" gives "let rec f : 'a. T = fun w x
// ->". Otherwise the left side stays whole and the annotation follows it.
std::string def_head(const std::string& keyword, const std::string& lhs,
                     const std::optional<std::string>& annot,
                     const std::optional<std::string>& poly) {
  // Made in one string sized once: a head per function, of every definition.
  std::string_view type;
  if (poly)
    type = *poly;
  else if (annot)
    type = *annot;
  std::string head;
  head.reserve(keyword.size() + lhs.size() + type.size() + 12);
  head += keyword;
  head += ' ';
  const auto space = poly ? lhs.find(' ') : std::string::npos;
  head.append(lhs, 0, space);
  if (poly || annot) {
    head += " : ";
    head += type;
  }
  head += " =";
  if (space != std::string::npos) {
    head += " fun";
    // Copying starts at the space itself, which separates "fun" from the first argument.
    head.append(lhs, space);
    head += " ->";
  }
  return head;
}

std::string insert_annot(const std::optional<std::string>& type) {
  return type ? " : " + *type : "";
}

std::string opt_annot(const std::optional<std::string>& type, const std::string& expr) {
  return type ? "(" + expr + " : " + *type + ")" : expr;
}

// The column of a function's body in its definition, as the template of `write_function_def`
// lays it out.
constexpr int function_body_column = 2;

void write_function_def(code_text& out, const std::string& keyword, const std::string& lhs,
                        const std::optional<std::string>& annot,
                        const std::optional<std::string>& poly, const code_text& body,
                        std::string_view application) {
  out.emit(R"(
    $head$ (
      $body$
    )$application$
  )"_code,
           {{"head", def_head(keyword, lhs, annot, poly)},
            {"body", body},
            {"application", application}});
}

code_text function_body() {
  code_text body;
  // Must agree with the indent of the body in the template of `write_function_def`; change the two
  // together.
  body.margin = function_body_column;
  return body;
}

// With `eta` both the left side and the application name the arguments: for "w" and type T, " w (x
// : T)" and " w x". Without it neither does, and the constraint "_ -> T -> _" leaves the other
// types to inference.
binding bind_function(bool eta, bool annot, const std::string& arg,
                      const std::string& type_constraint) {
  if (eta)
    return {annot ? " " + arg + " (x : " + type_constraint + ")" : " " + arg + " x",
            " " + arg + " x", std::nullopt};
  if (annot) return {"", "", "_ -> " + type_constraint + " -> _"};
  return {};
}

// Only recursive groups count: inside its own group an OCaml function is monomorphic unless
// annotated, while a plain let generalises by itself.
bool has_poly_types(const ocaml::module_groups& groups) {
  return std::ranges::any_of(groups, [](const auto& group) {
    return group.first && std::ranges::any_of(group.second, [](const ormel::ast::module_item& i) {
             return !i.def.param.empty();
           });
  });
}

std::string name_of_var(const std::string& var) { return "_" + var; }

// Prefix "write_", name "t" and parameter "a" give "write_t write__a": the function, then one
// function argument per type parameter.
std::string left_name(std::string_view prefix, const std::string& name,
                      const std::vector<std::string>& params) {
  std::string text(prefix);
  text += name;
  for (const auto& v : params) {
    text += ' ';
    text += prefix;
    text += name_of_var(v);
  }
  return text;
}

// A tuple pattern picking one place: "x", 1 and 3 give "_, x, _". Places count from zero.
std::string nth(const std::string& name, int i, int n) {
  std::string text;
  for (int k = 0; k < n; ++k) {
    if (k > 0) text += ", ";
    text += k == i ? name : "_";
  }
  return text;
}

// The first keyword opens the next definition and the second those after it. Past the first
// definition of a group both are "and".
std::pair<std::string, std::string> get_let(bool is_rec, bool is_first) {
  if (!is_first) return {"and", "and"};
  if (is_rec) return {"let rec", "and"};
  return {"let", "let"};
}

void write_file(const std::string& path, const std::string& text) {
  ormel::output_file::write_all({{path, text}});
}

// Empty when there is no base path. Otherwise the function holds `this`, so the object must stay
// in place while it is in use; nothing is opened until it is called.
std::function<ormel::output_file::staged_file&()> ocaml_files::interface_file() {
  if (!base_) return {};
  return [this]() -> ormel::output_file::staged_file& {
    open();
    return *mli_;
  };
}

std::function<ormel::output_file::staged_file&()> ocaml_files::implementation_file() {
  if (!base_) return {};
  return [this]() -> ormel::output_file::staged_file& {
    open();
    return *ml_;
  };
}

void ocaml_files::open() {
  // The implementation is opened last, so its presence shows that both files are open.
  if (ml_) return;
  mli_.emplace(*base_ + ".mli");
  ml_.emplace(*base_ + ".ml");
}

// Both files must have been opened, as the optionals are dereferenced unchecked.
void ocaml_files::replace_all() { ormel::output_file::replace_all({&*mli_, &*ml_}); }

// Moves the pending code into the staged text and empties the buffer, so that no piece is handed
// over twice. A buffer of ordinary size keeps its room for the next pieces.
void text_out::hand_over() {
  text_.append_large(code_.view());
  // Text far larger than the pieces of code (the type definitions) would keep its room.
  if (code_.text.capacity() > 4 * ormel::output_file::staged_text::spill_size)
    code_ = code_text();
  else
    code_.clear();
}

std::string text_out::finish() && {
  // Code still in the buffer would otherwise be missing from the result.
  hand_over();
  return std::move(text_).finish();
}

// The first exception is kept instead of thrown, and later calls do nothing, so the text is
// incomplete from then on. `check` and `finish` raise it.
void text_ahead::add(const std::function<void(std::string&)>& make) {
  if (failure_) return;
  try {
    text_.print(make);
  } catch (...) {
    failure_ = std::current_exception();
  }
}

void text_ahead::check() const {
  if (failure_) std::rethrow_exception(failure_);
}

std::string text_ahead::finish() && {
  check();
  return std::move(text_).finish();
}

// `make` must fill both texts before either is finished.
void write_ocaml(ocaml_files& files, text_ahead& intf, text_out& impl,
                 const std::function<void()>& make) {
  make();
  if (files.to_stdout()) {
    const auto impl_text = std::move(impl).finish();
    print_stdout({"struct\n", impl_text, "\nend :\nsig\n", std::move(intf).finish(), "\nend\n"});
    return;
  }
  // Finishing comes before replacing: an exception here, including one held by the interface text,
  // leaves the function before `replace_all`.
  std::move(impl).finish();
  std::move(intf).finish();
  files.replace_all();
}

}  // namespace ormelgen_emit::ox_emit
