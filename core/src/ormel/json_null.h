// Null in JSON: which types can be null, the one rule that every JSON output follows, and the
// nullables that JSON cannot serve (`unit nullable`: Some () and None would both be null).
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ormel/ast.h"

namespace ormel::json_null {

// Whether null is a JSON value of a type: of unit, of abstract and of a nullable, behind names,
// wraps and the arguments of parameterized types. A definition that is the name abstract is any
// JSON value, null included, unless `is_outside` holds for it: it then stands for a type defined
// outside the schema, whose JSON the schema does not tell, taken as never null.
//
// Definitions are added a group at a time, each group using only its own names and those of the
// groups added before it (the order of the sort, or a whole body at once); what each definition
// stands for is settled as it is added, so that its tree may go afterwards. A type asked about
// may use the names added so far. A group added, or a type asked about, that names a
// definition neither added so far nor in its own group (a predefined name or a type parameter
// is none) is a std::logic_error: the answer would depend on a definition not known yet.
class nulls {
 public:
  explicit nulls(std::function<bool(const ast::type_def&)> is_outside = nullptr);

  // A name added before keeps the definition it was added with, and is not looked at again:
  // the expansion of a body keeps its names' meaning, so that the rule of the body as written
  // serves its expanded groups, to which only the generated definitions are new.
  void add(const ast::module_body& group);

  // What a type is in JSON as far as null goes: never null; null, or possibly null; or, in a
  // definition with parameters, the variable `var` written in the type, whose argument decides.
  struct resolved {
    enum what { never_null, can_be_null, variable };
    what kind = never_null;
    std::string_view var;
  };
  resolved resolve(const ast::type_expr& t) const;

  bool can_be_null(const ast::type_expr& t) const {
    return resolve(t).kind == resolved::can_be_null;
  }
  // The same of the element of the option or nullable that `t` stands for, behind names too: the
  // value of an optional field's member (`?x : j option`, or `?x : o` with `type o = j option`).
  bool element_can_be_null(const ast::type_expr& t) const;

 private:
  // A type is looked at either for its own value or for its option's element.
  enum mode { value, element, modes };
  struct summary {
    enum { unknown, pending, known } state = unknown;
    resolved::what kind = resolved::never_null;
    std::size_t param = 0;    // for a variable: its place among the definition's parameters,
    mode param_mode = value;  // and what of the argument given for it decides
  };
  struct step;

  step next(const ast::type_expr* at, mode m) const;
  resolved walk(const ast::type_expr& t, mode m) const;
  // Makes the summary of definition `d` as `m` looks at it; `added` are the definitions being
  // added, the first of which has the place `start`.
  void summarize(std::span<const ast::type_def* const> added, std::size_t start, std::size_t d,
                 mode m);

  std::function<bool(const ast::type_def&)> is_outside_;
  std::unordered_map<std::string, std::size_t, ast::name_hash, std::equal_to<>> by_name_;
  std::vector<std::array<summary, modes>> summaries_;  // by definition, in order of adding
};

// Throws a located ast::Ormel_error at the first nullable, definitions in source order and
// each tree in the order written, whose element can be null in JSON (`nulls`, with
// `is_outside`). Where the element is a parameter (`type 'a n = 'a nullable`), the error stands
// at the application that gives it such an argument (`unit n`), which is what the schema has
// to change. The body must have passed the loader's checks. Returns the rule it built, the
// whole body added, for the outputs to read rather than build it again.
nulls refuse_ambiguous_nullables(
    const ast::module_body& body,
    const std::function<bool(const ast::type_def&)>& is_outside = nullptr);

}  // namespace ormel::json_null
