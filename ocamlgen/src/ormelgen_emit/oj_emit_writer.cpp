// JSON writers: the layout tree of an OCaml expression `fun ob x -> ...` that appends the JSON
// text of x to the Buffer.t ob, for every kind of mapping node.
#include <fmt/compile.h>
#include <fmt/format.h>

#include "ormel/quote.h"
#include "ormelgen_emit/oj_emit.h"
#include "ormelgen_emit/overloaded.h"

namespace ormelgen_emit::oj_emit {

namespace mp = mapping;
namespace repr = ocaml::repr;
namespace json = ormel::json;
using indent::block;
using indent::inline_;
using indent::line;
using indent::seq;

namespace {

// Applies the sub-writer to ob and x: "(", the writer, ") ob x" and what follows it.
code applied(code writer, const std::string& after) {
  // The text in after is usually the ";" that lets another statement follow.
  return seq(line("("), block(std::move(writer)), line(") ob x" + after));
}

// The second half of the adapter pair belongs to writing, as the first does to reading. Without an
// adapter no layer is added.
code with_adapter(const json::json_adapter& adapter, code writer) {
  if (!adapter.ocaml_adapter) return writer;
  return seq(line(FMT_COMPILE("Ormelgen_runtime.Oj_run.write_with_adapter {} ("),
                  adapter.ocaml_adapter->second),
             block(std::move(writer)), line(")"));
}

// The parameters are passed as text because a record writer may put a type constraint on x.
code function_form(const std::string& params, code body) {
  return seq(indent::annot("fun", line("fun " + params + " ->")), block(std::move(body)));
}

// Returns one case of the match on x. The constructor is known here, so the tag and its
// punctuation become constant strings in the generated code.
code make_variant_writer(const json_settings& p, const std::string& tick, bool open_enum,
                         const mp::variant_mapping<reprs>& v) {
  const auto& cons = repr_of<repr::Variant>(v.ocaml_repr, "a variant").variant.cons;
  // The tag is quoted twice: here as a JSON string, and below by ormel::quote as an OCaml literal
  // that holds it.
  const auto name =
      make_json_string(repr_of<json::repr::Variant>(v.target_repr, "a variant").variant.json_cons);
  if (!v.arg) {
    // A constant A is written as "A" in standard JSON and as <"A"> otherwise; the reader accepts
    // both.
    const auto text = p.std_json ? name : "<" + name + ">";
    return seq(
        line(FMT_COMPILE("| {}{} -> Buffer.add_string ob {}"), tick, cons, ormel::quote(text)));
  }
  // An inline record cannot leave its constructor, so it cannot be handed to a writer.
  if (std::holds_alternative<mp::Record<reprs>>(v.arg->base()))
    error::error(v.loc,
                 "Cannot write JSON for a variant whose argument is an inline record "
                 "(not supported by OCaml); use a named record type instead");
  // In an open enum the argument stands for the tag itself, so it is written alone, without
  // constructor name or brackets. This mirrors the reader, whose last case puts an unknown tag in
  // this constructor.
  if (open_enum)
    return seq(line(FMT_COMPILE("| {}{} x -> ("), tick, cons),
               block(seq(block(make_writer(p, *v.arg)), line(") ob x;"))));
  // For B with the argument 1 the output is ["B",1] in standard JSON and <"B":1> otherwise.
  const std::string opening = p.std_json ? "[" : "<";
  const std::string separator = p.std_json ? "," : ":";
  const char closing = p.std_json ? ']' : '>';
  // The body starts as the argument's writer; the opening goes in front and the closing character
  // at the end. The ";" is needed because the closing statement follows.
  auto body = applied(make_writer(p, *v.arg), ";");
  body.insert(body.begin(), line(FMT_COMPILE("Buffer.add_string ob {};"),
                                 ormel::quote(opening + name + separator)));
  body.push_back(line("Buffer.add_char ob " + ormel::quote_char(closing)));
  return seq(line(FMT_COMPILE("| {}{} x ->"), tick, cons), block(std::move(body)));
}

// The generated function matches on x, one case per variant, and the sum's adapter, if there is
// one, goes around the finished function.
code make_sum_writer(const json_settings& p, const mp::Sum<reprs>& s) {
  const auto tick = ocaml::tick(repr_of<repr::Sum>(s.ocaml_repr, "a sum").kind);
  const auto& sum = repr_of<json::repr::Sum>(s.target_repr, "a sum").sum;
  code cases;
  for (const auto& v : s.variants)
    cases.push_back(inline_(make_variant_writer(p, tick, sum.json_open_enum, v)));
  // A sum without variants has no value to write; the case keeps the match well-formed, and
  // its type keeps string_of_ from sequencing a statement that never returns (warning 21).
  if (cases.empty()) cases.push_back(line("| _ -> (assert false : unit)"));
  return with_adapter(sum.json_sum_adapter,
                      function_form("ob x", seq(line("match x with"), block(std::move(cases)))));
}

// The node's writer at the depth; a name is written as text at once.
void paste_writer(indent::text_code& out, const json_settings& p, const jmapping& x, int depth) {
  if (!is_simple(x)) return out.paste(make_writer(p, x), depth);
  out.add_line(get_writer_name(p, x), depth);
}

// One field at the depth: its key and value, after a comma unless it is the first field
// written.
void add_field_writer(indent::text_code& out, const json_settings& p,
                      const ox_emit::json_field_info<reprs>& f, const std::string& dot) {
  // Writes the member whose value is the OCaml expression given. The depth must be 0 or 2, as pad
  // knows just these. Whether a comma is needed is decided at run time, since earlier optional
  // fields may have been left out: the first member written clears is_first, and later ones find
  // it false and add the comma.
  const auto app = [&](const std::string& value, int depth) {
    const auto writer = unwrap_f_value(p, f);
    // The key holds no newline (quoted); the value, a field's path, is added as a line of its
    // own (a name given by the schema may hold one).
    const std::string_view pad = depth == 0 ? "" : "  ";
    fmt::format_to(std::back_inserter(out.text), FMT_COMPILE(R"({0}if !is_first then
{0}  is_first := false
{0}else
{0}  Buffer.add_char ob ',';
{0}Buffer.add_string ob {1};
{0}(
)"),
                   pad, ormel::quote(make_json_string(f.json_fname) + ":"));
    // The writer stands inside the parenthesis opened by the text above, and the next two lines
    // close it and apply it to ob and the value.
    paste_writer(out, p, *writer, depth + 2);
    out.add_line(")", depth);
    out.add_line(fmt::format(FMT_COMPILE("ob {};"), value), depth + 2);
  };
  const auto value = f.optional ? "x." + f.ocaml_fname : "x" + dot + f.ocaml_fname;
  // None writes no member at all. In the other case x is rebound to the content of Some, hiding
  // the record, so the value passed on is x and not a field path. The writer used is then that of
  // the content, as unwrap_f_value gives it.
  if (f.unwrapped) {
    out.add_line(fmt::format(FMT_COMPILE("(match {} with None -> () | Some x ->"), value), 0);
    app("x", 2);
    // Closes the parenthesis opened before match or if, so that the next field is not taken into
    // this branch.
    out.text += ");\n";
  } else if (f.optional && !p.force_defaults) {
    // The member is left out when the field equals its default under OCaml's structural
    // comparison. With default 0, a field n gives "if x.n <> 0 then (". With force_defaults the
    // test is skipped and the member is written.
    out.add_line(
        fmt::format(FMT_COMPILE("if {} <> {} then ("), value, f.default_value.value_or("")), 0);
    app(value, 2);
    out.text += ");\n";
  } else {
    app(value, 0);
  }
}

// Written as text, each field's writer pasted in.
code make_record_writer(const json_settings& p, const std::vector<mp::field_mapping<reprs>>& fields,
                        ocaml::ocaml_record kind) {
  // is_first is created inside the generated function's body, so each record written starts with a
  // fresh flag. The result is a body only; make_writer adds the function head.
  indent::text_code out;
  out.text += "Buffer.add_char ob '{';\nlet is_first = ref true in\n";
  for (const auto& f : ox_emit::get_fields(p.deref, fields))
    add_field_writer(out, p, f, ocaml::dot(kind));
  out.text += "Buffer.add_char ob '}';\n";
  return std::move(out).finish();
}

code make_tuple_writer(const json_settings& p, const mp::Tuple<reprs>& t) {
  const int n = static_cast<int>(t.cells.size());
  code cells;
  // Each cell rebinds x to one component of the tuple. The outer parentheses keep that binding
  // local; without them the next cell would take apart the previous component instead of the
  // tuple.
  for (int i = 0; i < n; ++i)
    cells.push_back(
        inline_(seq(line(FMT_COMPILE("(let {} = x in"), ox_emit::nth("x", i, n)), line("("),
                    block(make_writer(p, *t.cells[static_cast<std::size_t>(i)].value)),
                    line(") ob x"), line(");"))));
  // Only the outer characters depend on the mode: a pair of 1 and 2 is [1,2] or (1,2). The comma
  // statement goes between the cells, so none follows the last.
  const auto [opening, closing] = p.std_json ? std::pair{'[', ']'} : std::pair{'(', ')'};
  return function_form(
      "ob x", seq(line(FMT_COMPILE("Buffer.add_char ob {};"), ormel::quote_char(opening)),
                  inline_(indent::concat(line("Buffer.add_char ob ',';"), std::move(cells))),
                  line(FMT_COMPILE("Buffer.add_char ob {};"), ormel::quote_char(closing))));
}

// Mirrors make_list_reader: the OCaml container and the JSON form together choose one of four
// runtime functions, and the association form takes the key's writer before the value's.
code make_list_writer(const json_settings& p, const mp::List<reprs>& l) {
  const bool array = repr_of<repr::List>(l.ocaml_repr, "a list").kind == ocaml::ocaml_list::Array;
  if (repr_of<json::repr::List>(l.target_repr, "a list").repr == json::json_list::Array)
    return seq(line(array ? "Ormelgen_runtime.Oj_run.write_array ("
                          : "Ormelgen_runtime.Oj_run.write_list ("),
               block(make_writer(p, *l.elt)), line(")"));
  const auto [key, value] = ox_emit::get_assoc_type(p.deref, l.loc, l.elt);
  return seq(line(array ? "Ormelgen_runtime.Oj_run.write_assoc_array ("
                        : "Ormelgen_runtime.Oj_run.write_assoc_list ("),
             block(make_writer(p, *key)), line(") ("), block(make_writer(p, *value)), line(")"));
}

}  // namespace

// Gives the type whose reader or writer handles the field's JSON value. An unwrapped field's type
// is dereferenced first, as the option may be behind a name, and the option is then removed.
// Callers must handle Some themselves: the record reader adds it and the field writer matches on
// it.
mp::ptr<reprs> unwrap_f_value(const json_settings& p,
                              const ox_emit::json_field_info<reprs>& field) {
  if (!field.unwrapped) return field.field->value;
  return ocaml::unwrap_option<reprs>(p.deref(field.field->value));
}

// Returns an expression to be applied to ob and x, calling itself for nested types. The constraint
// is used by records alone, where it fixes the type of x so that field access does not depend on
// which record type last defined the label. Nested writers get none.
code make_writer(const json_settings& p, const jmapping& x,
                 const std::optional<std::string>& type_constraint) {
  return std::visit(
      overloaded{
          [&](const mp::Sum<reprs>& s) { return make_sum_writer(p, s); },
          [&](const mp::Record<reprs>& r) {
            const auto kind = repr_of<repr::Record>(r.ocaml_repr, "a record").kind;
            const auto& record = repr_of<json::repr::Record>(r.target_repr, "a record").record;
            const auto param = type_constraint ? "(x : " + *type_constraint + ")" : "x";
            return with_adapter(
                record.json_record_adapter,
                function_form("ob " + param, make_record_writer(p, r.fields, kind)));
          },
          [&](const mp::Tuple<reprs>& t) {
            repr_of<repr::Tuple>(t.ocaml_repr, "a tuple");
            repr_of<json::repr::Tuple>(t.target_repr, "a tuple");
            return make_tuple_writer(p, t);
          },
          [&](const mp::List<reprs>& l) { return make_list_writer(p, l); },
          [&](const mp::Option<reprs>& o) {
            repr_of<json::repr::Option>(o.target_repr, "an option");
            // Standard mode picks a different runtime function, so the form of None and Some is
            // settled there and not in the generated code.
            return seq(line(FMT_COMPILE("Ormelgen_runtime.Oj_run.write_{}option ("),
                            p.std_json ? "std_" : ""),
                       block(make_writer(p, *o.elt)), line(")"));
          },
          [&](const mp::Nullable<reprs>& n) {
            repr_of<json::repr::Nullable>(n.target_repr, "a nullable");
            return seq(line("Ormelgen_runtime.Oj_run.write_nullable ("),
                       block(make_writer(p, *n.elt)), line(")"));
          },
          [&](const mp::Wrap<reprs>& w) {
            const auto& wrap = repr_of<repr::Wrap>(w.ocaml_repr, "a wrap").wrap;
            // With no OCaml type of its own the wrap adds nothing, and the inner writer is used as
            // it is.
            if (!wrap) return make_writer(p, *w.elt);
            // The value is converted back to the inner type before it is written, so the inner
            // writer sees the unwrapped x.
            return seq(line("fun ob x -> ("),
                       block(seq(line(FMT_COMPILE("let x = ( {} ) x in ("), wrap->unwrap),
                                 block(make_writer(p, *w.elt)), line(") ob x)"))));
          },
          [&](const auto&) {
            // Unlike a reader's name, a writer's name depends on the settings, so p is passed
            // along for the node and for its arguments.
            if (is_simple(x)) return seq(line(get_writer_name(p, x)));
            return make_application(
                x, "write_", [&](const jmapping& a) { return get_writer_name(p, a, true); },
                [&](const jmapping& a) { return make_writer(p, a); });
          },
      },
      x.base());
}

}  // namespace ormelgen_emit::oj_emit
