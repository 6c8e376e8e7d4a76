// The names that generated Biniou code uses: tag constants, the writers and readers of leaves
// and of type arguments, the left-hand sides of a definition's functions and the facts of record
// fields.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <stdexcept>

#include "ormelgen_emit/biniou/ob_emit.h"
#include "ormelgen_emit/common/overloaded.h"

namespace ormelgen_emit::ob_emit {

namespace mp = mapping;
namespace repr = ocaml::repr;
namespace brepr = biniou::repr;
using biniou::biniou_int;
using ocaml::ocaml_int;

namespace {

// The writer suffix and the reader word of an int, or an error for pairs that cannot be written.
std::pair<std::string_view, std::string_view> int_names(const mp::Int<reprs>& n) {
  // The first is the OCaml type of the value and the second its encoding in Biniou; only certain
  // pairs have functions.
  const auto kind = mapping::get<repr::Int>(n.ocaml_repr).kind;
  const auto encoding = mapping::get<brepr::Int>(n.target_repr).kind;
  if (kind == ocaml_int::Int) {
    // The writer has to choose an encoding, so its suffix names it, while the reader word is int
    // for these four. An int encoded as uvint is thus written by Bi_io.write_uvint and read by
    // Ormelgen_runtime.Ob_run.read_int.
    switch (encoding) {
      case biniou_int::Svint:
        return {"svint", "int"};
      case biniou_int::Uvint:
        return {"uvint", "int"};
      case biniou_int::Int8:
        return {"int8", "int"};
      case biniou_int::Int16:
        return {"int16", "int"};
      // Int32 and Int64 encodings of a plain int match none of the pairs below either, so they end
      // in the error.
      default:
        break;
    }
  }
  // These three types each go with one encoding, and the same word serves the writer and the
  // reader.
  if (kind == ocaml_int::Char && encoding == biniou_int::Int8) return {"char", "char"};
  if (kind == ocaml_int::Int32 && encoding == biniou_int::Int32) return {"int32", "int32"};
  if (kind == ocaml_int::Int64 && encoding == biniou_int::Int64) return {"int64", "int64"};
  error::error(n.loc, "Unsupported combination of OCaml/Biniou int types");
}

// The word serves the functions and the tag alike, which keeps the two in agreement; anything but
// Float32 counts as float64.
std::string_view float_name(const mp::Float<reprs>& n) {
  return mapping::get<brepr::Float>(n.target_repr).kind == biniou::biniou_float::Float32
             ? "float32"
             : "float64";
}

// The kinds accepted here must be ones that put_leaf can name, since put_application relies on
// this test before it formats an argument. A wrap is not a leaf, even around a scalar, although
// its tag can be named.
bool is_leaf(const bmapping& m) {
  return std::visit(overloaded{
                        [](const mp::Unit<reprs>&) { return true; },
                        [](const mp::Bool<reprs>&) { return true; },
                        [](const mp::Int<reprs>&) { return true; },
                        [](const mp::Float<reprs>&) { return true; },
                        [](const mp::String<reprs>&) { return true; },
                        [](const mp::Name<reprs>&) { return true; },
                        [](const mp::External<reprs>&) { return true; },
                        [](const mp::Tvar<reprs>&) { return true; },
                        [](const auto&) { return false; },
                    },
                    m.base());
}

fmt::appender put(fmt::appender out, std::string_view text) {
  return fmt::format_to(out, FMT_COMPILE("{}"), text);
}

// How the functions of one kind are named: `before` and `after` a type's name, each scalar's
// in `scalars`.
struct name_form {
  // The scalar prefix applies to runtime functions only; named types use their own module, if any.
  // For a tagged writer of string the pieces give Bi_io. + write_ + string. The views refer to
  // text held elsewhere, here string literals.
  std::string_view scalars, before, after;
  // Tells put_arg which set of functions an argument must pass, and plain_leaf which of the two
  // int words to take.
  bool writer;
};

name_form form_of(const writer_name& n) {
  return {"Bi_io.", n.tagged ? "write_" : "write_untagged_", "", true};
}
// The untagged form puts text on both sides of the name: for int it gives
// Ormelgen_runtime.Ob_run.get_int_reader, against Ormelgen_runtime.Ob_run.read_int for the tagged
// one.
name_form form_of(const reader_name& n) {
  return n.tagged ? name_form{"Ormelgen_runtime.Ob_run.", "read_", "", false}
                  : name_form{"Ormelgen_runtime.Ob_run.", "get_", "_reader", false};
}

// Declared early because the calls are mutually recursive: put_leaf applies a type to its
// arguments through put_application, which formats each through put_arg, which comes back here.
// Nested type arguments are handled this way to any depth.
fmt::appender put_leaf(fmt::appender out, const bmapping& m, const name_form& form, bool paren);

// What one type argument passes: tag, untagged and tagged writer; selector and tagged reader.
fmt::appender put_arg(fmt::appender out, const bmapping& a, bool writer) {
  // The order is a calling convention shared with param_types and, through left_name, with the
  // heads of the definitions; a change here must be made in param_types too. A string argument
  // becomes Bi_io.string_tag Bi_io.write_untagged_string Bi_io.write_string.
  if (writer) {
    out = format_name(out, biniou_tag{a});
    out = put(out, " ");
    // Parentheses are asked for because the name is itself an argument: an application left bare
    // would pass its own arguments to the outer function.
    out = put_leaf(out, a, form_of(writer_name{a, false}), true);
    out = put(out, " ");
    return put_leaf(out, a, form_of(writer_name{a, true}), true);
  }
  out = put_leaf(out, a, form_of(reader_name{a, false}), true);
  out = put(out, " ");
  return put_leaf(out, a, form_of(reader_name{a, true}), true);
}

// A type's function, qualified by `module` when there is one, applied to the arguments' functions,
// in parentheses when asked and applied at all.
fmt::appender put_application(fmt::appender out, std::string_view module, std::string_view name,
                              const std::vector<mp::ptr<reprs>>& args, const name_form& form,
                              bool paren) {
  // A bare name needs no parentheses even as an argument. With one string argument, a tagged
  // writer of t in argument position becomes (write_t Bi_io.string_tag Bi_io.write_untagged_string
  // Bi_io.write_string).
  const bool parens = paren && !args.empty();
  if (parens) out = put(out, "(");
  out = fmt::format_to(out, FMT_COMPILE("{}{}{}{}{}"), module, module.empty() ? "" : ".",
                       form.before, name, form.after);
  // Each argument is tested before it is formatted, so a composite one is reported at its place in
  // the schema instead of reaching the internal error of put_leaf.
  for (const auto& a : args) {
    // Expansion names every composite argument of a schema type, but not those of a type
    // defined in another module, whose functions take only names.
    if (!is_leaf(*a))
      error::error(mp::loc_of_mapping(*a),
                   "Cannot write or read in Biniou a type argument that is not a type name or a "
                   "scalar here; define it as a type of its own");
    out = put_arg(put(out, " "), *a, form.writer);
  }
  return parens ? put(out, ")") : out;
}

// The pieces of the function of a leaf that takes no arguments: a scalar, or a named or external
// type without arguments (not abstract, which put_leaf refuses). None for the others.
struct plain_name {
  // The views can point into the mapping node, as for a type's name, so the pieces must be used
  // while that node is alive.
  std::string_view module, dot, before, name, after;
};

// Having all the pieces at once lets put_leaf write the common names with a single format call. An
// empty result does not mean an error: it sends the node on to the general cases of put_leaf.
std::optional<plain_name> plain_leaf(const bmapping& m, const name_form& form) {
  using plain = std::optional<plain_name>;
  const auto scalar = [&](std::string_view word) -> plain {
    return plain_name{form.scalars, "", form.before, word, form.after};
  };
  return std::visit(
      overloaded{
          [&](const mp::Unit<reprs>&) { return scalar("unit"); },
          [&](const mp::Bool<reprs>&) { return scalar("bool"); },
          [&](const mp::Int<reprs>& n) {
            // This raises an error for an unsupported pair, so a bad int is reported when its
            // function is first named.
            const auto [suffix, word] = int_names(n);
            return scalar(form.writer ? suffix : word);
          },
          [&](const mp::Float<reprs>& n) { return scalar(float_name(n)); },
          [&](const mp::String<reprs>&) { return scalar("string"); },
          [&](const mp::Name<reprs>& n) -> plain {
            // Scalars get the runtime prefix but a named type does not, as its functions are
            // defined under its own name. The type abstract is passed over so that put_leaf
            // reports it.
            if (!n.args.empty() || n.name == "abstract") return std::nullopt;
            return plain_name{"", "", form.before, n.name, form.after};
          },
          [&](const mp::External<reprs>& n) -> plain {
            if (!n.args.empty()) return std::nullopt;
            // The module is the one that holds the functions, taken from the OCaml representation,
            // and the dot is a piece of its own because the other leaves have none.
            const auto& e = mapping::get<repr::External>(n.ocaml_repr);
            return plain_name{e.functions_module, ".", form.before, e.type_name, form.after};
          },
          [](const auto&) -> plain { return std::nullopt; },
      },
      m.base());
}

// The function of a leaf: a scalar's of the runtime, a named type's own, a type variable's.
fmt::appender put_leaf(fmt::appender out, const bmapping& m, const name_form& form, bool paren) {
  if (const auto p = plain_leaf(m, form))
    return fmt::format_to(out, FMT_COMPILE("{}{}{}{}{}"), p->module, p->dot, p->before, p->name,
                          p->after);
  // What reaches this point is a name with arguments, the name abstract, an external type with
  // arguments, a type variable or a composite node.
  return std::visit(
      overloaded{
          [&](const mp::Name<reprs>& n) {
            // abstract is an untyped JSON value, for which Biniou has no functions.
            if (n.name == "abstract")
              error::error(n.loc,
                           "The type abstract cannot be written or read in Biniou; name a type "
                           "with <ocaml module=...> instead");
            return put_application(out, "", n.name, n.args, form, paren);
          },
          [&](const mp::External<reprs>& n) {
            const auto& e = mapping::get<repr::External>(n.ocaml_repr);
            return put_application(out, e.functions_module, e.type_name, n.args, form, paren);
          },
          [&](const mp::Tvar<reprs>& v) {
            // The result is a local name, bound by the head of the enclosing definition. left_name
            // builds that head through this same case, so the parameter and its uses are spelled
            // alike. Being one identifier, it ignores the request for parentheses.
            return fmt::format_to(out, FMT_COMPILE("{}{}{}"), form.before,
                                  ox_emit::name_of_var(v.name), form.after);
          },
          [](const auto&) -> fmt::appender {
            // Callers must have dealt with composite nodes already, so getting here is a mistake
            // in the generator and not in the schema.
            throw std::logic_error("Ob_emit: a composite node has no leaf name");
          },
      },
      m.base());
}

// A leaf's function alone on a line, formatted on the stack.
template <class Name>
void write_leaf_line(code_text& out, const Name& n) {
  fmt::memory_buffer text;
  format_name(fmt::appender(text), n);
  out.emit("$leaf$"_code, {{"leaf", std::string_view(text.data(), text.size())}});
}

template <class Name>
std::string text_of(const Name& n) {
  fmt::memory_buffer text;
  format_name(fmt::appender(text), n);
  return fmt::to_string(text);
}

// One of a definition's functions, `head`, applied to the functions of its type parameters,
// which it takes as a type argument's.
std::string left_name(std::string head, const std::vector<std::string>& params, bool writer) {
  // Without parameters the head stands alone, with no trailing space.
  if (params.empty()) return head;
  fmt::memory_buffer text;
  auto out = put(fmt::appender(text), head);
  // Each parameter is wrapped in a temporary type variable node and formatted as if it were an
  // argument, so the binders come in the same number and order as the values passed at a call. A
  // writer with the parameters a and b thus takes six functions or tags, and a reader four. The
  // dummy location is enough because formatting a type variable raises no schema error.
  for (const auto& p : params)
    out =
        put_arg(put(out, " "), *mp::make<reprs>(mp::Tvar<reprs>{ormel::ast::dummy_loc, p}), writer);
  return fmt::to_string(text);
}

}  // namespace

// Only a reference to a tag is written: names are not resolved here, so the caller must first
// unwrap the node when it needs the underlying constant, as the writer of a definition does inside
// a let rec.
fmt::appender format_name(fmt::appender out, const biniou_tag& t) {
  return std::visit(
      overloaded{
          [&](const mp::Unit<reprs>&) { return put(out, "Bi_io.unit_tag"); },
          [&](const mp::Bool<reprs>&) { return put(out, "Bi_io.bool_tag"); },
          [&](const mp::Int<reprs>& n) {
            // The table is indexed by the numeric value of the encoding, so its entries must
            // follow the order of the enumerators of biniou_int; adding or moving one there means
            // changing this table.
            static constexpr std::string_view tags[] = {"Bi_io.svint_tag", "Bi_io.uvint_tag",
                                                        "Bi_io.int8_tag",  "Bi_io.int16_tag",
                                                        "Bi_io.int32_tag", "Bi_io.int64_tag"};
            // Only the Biniou side counts here; whether it suits the OCaml type is checked by
            // int_names when a function is named.
            return put(out, tags[static_cast<int>(mapping::get<brepr::Int>(n.target_repr).kind)]);
          },
          [&](const mp::Float<reprs>& n) {
            return fmt::format_to(out, FMT_COMPILE("Bi_io.{}_tag"), float_name(n));
          },
          [&](const mp::String<reprs>&) { return put(out, "Bi_io.string_tag"); },
          [&](const mp::Sum<reprs>&) { return put(out, "Bi_io.variant_tag"); },
          [&](const mp::Record<reprs>&) { return put(out, "Bi_io.record_tag"); },
          [&](const mp::Tuple<reprs>&) { return put(out, "Bi_io.tuple_tag"); },
          [&](const mp::List<reprs>& l) {
            // The two layouts have different tags, so this must agree with the representation that
            // selects the table code; any kind but Table is an array.
            return put(out,
                       mapping::get<brepr::List>(l.target_repr).kind == biniou::biniou_list::Table
                           ? "Bi_io.table_tag"
                           : "Bi_io.array_tag");
          },
          [&](const mp::Option<reprs>&) { return put(out, "Bi_io.num_variant_tag"); },
          [&](const mp::Nullable<reprs>&) { return put(out, "Bi_io.num_variant_tag"); },
          [&](const mp::Wrap<reprs>& w) { return format_name(out, biniou_tag{*w.elt}); },
          [&](const mp::Name<reprs>& n) {
            // Type arguments are left out because the tag of a definition is a plain constant,
            // bound without parameters: t applied to string still uses t_tag.
            return fmt::format_to(out, FMT_COMPILE("{}_tag"), n.name);
          },
          [&](const mp::External<reprs>& n) {
            const auto& e = mapping::get<repr::External>(n.ocaml_repr);
            return fmt::format_to(out, FMT_COMPILE("{}.{}_tag"), e.functions_module, e.type_name);
          },
          [&](const mp::Tvar<reprs>& v) {
            // This is the tag that a writer receives as the first of the three values for each
            // parameter; readers are passed none.
            return fmt::format_to(out, FMT_COMPILE("{}_tag"), ox_emit::name_of_var(v.name));
          },
          [](const mp::Abstract<reprs>&) -> fmt::appender {
            throw std::logic_error("Ob_emit: abstract has no Biniou tag");
          },
      },
      t.m.base());
}

// The node must be a leaf; the form carries the choice between tagged and untagged, and paren
// matters only when the type has arguments.
fmt::appender format_name(fmt::appender out, const writer_name& n) {
  return put_leaf(out, n.m, form_of(n), n.paren);
}

fmt::appender format_name(fmt::appender out, const reader_name& n) {
  return put_leaf(out, n.m, form_of(n), n.paren);
}

// Gives the tag as a string of its own, for callers that insert it in more than one place.
std::string get_biniou_tag(const bmapping& m) { return text_of(biniou_tag{m}); }

void write_leaf(code_text& out, const writer_name& n) { write_leaf_line(out, n); }

void write_leaf(code_text& out, const reader_name& n) { write_leaf_line(out, n); }

std::string get_left_writer_name(bool tagged, const std::string& name,
                                 const std::vector<std::string>& params) {
  // These are the names that form_of and put_leaf produce for a use of the type, so both must
  // change together.
  return left_name((tagged ? "write_" : "write_untagged_") + name, params, true);
}

std::string get_left_to_string_name(const std::string& name,
                                    const std::vector<std::string>& params) {
  // Takes the full set of writer parameters, since its body calls the tagged writer with the same
  // left-hand name.
  return left_name("string_of_" + name, params, true);
}

std::string get_left_reader_name(bool tagged, const std::string& name,
                                 const std::vector<std::string>& params) {
  // The untagged reader has text on both sides of the name, get_t_reader for a type t, and takes
  // the selector and the tagged reader of each parameter.
  return left_name(tagged ? "read_" + name : "get_" + name + "_reader", params, false);
}

std::string get_left_of_string_name(const std::string& name,
                                    const std::vector<std::string>& params) {
  // The type's name comes first here, so t gives t_of_string, followed by the same parameters as
  // the tagged reader it calls.
  return left_name(name + "_of_string", params, false);
}

std::string type_text(const context& c, const bmapping& m) {
  // A name made by expansion is not one to show in an annotation, so it goes through its origin.
  // The lookup concerns this node only.
  if (const auto* n = std::get_if<mp::Name<reprs>>(&m.base());
      n && c.origins.find(n->name) != c.origins.end())
    return ox_emit::get_type_constraint(
        c.origins, bdef{n->loc, n->name, {}, nullptr, repr::Def{}, brepr::Def{}});
  return ocaml::ocaml_of_expr(*ocaml::ocaml_of_expr_mapping(m));
}

// The results keep the order of the fields and hold pointers into the given vector, which must
// therefore outlive them and stay unchanged.
std::vector<field_info> get_fields(const deref_fn& deref,
                                   const std::vector<mp::field_mapping<reprs>>& fields) {
  std::vector<field_info> infos;
  infos.reserve(fields.size());
  for (const auto& f : fields) {
    const auto* of = mapping::get_if<repr::Field>(&f.ocaml_repr);
    const auto* bf = mapping::get_if<brepr::Field>(&f.target_repr);
    // Both representations must be those of a field; anything else is an internal error of the
    // mapping, not a mistake in the schema.
    if (!of || !bf) throw std::logic_error("Ob_emit.get_fields");
    // Every kind other than Required counts as optional, whether or not a default value was found.
    infos.push_back({&f, of->field.fname, ox_emit::default_value(f, deref),
                     f.kind != ormel::ast::field_kind::Required, bf->field.unwrapped});
  }
  return infos;
}

// The pieces come parameter by parameter: a and b give the three of a, then the three of b. Each
// ends with an arrow, so callers can put the rest of the function type straight after them.
std::vector<std::string> param_types(const std::vector<std::string>& params, bool writer) {
  std::vector<std::string> types;
  for (const auto& p : params) {
    if (writer) {
      const auto function = fmt::format(FMT_COMPILE("(Bi_outbuf.t -> '{} -> unit) ->"), p);
      // The same type appears twice because the untagged and the tagged writer differ in what they
      // output, not in their signature.
      types.insert(types.end(), {"Bi_io.node_tag ->", function, function});
    } else {
      // The selector comes before the tagged reader, the order that put_arg follows for arguments.
      types.push_back(fmt::format(FMT_COMPILE("(Bi_io.node_tag -> (Bi_inbuf.t -> '{})) ->"), p));
      types.push_back(fmt::format(FMT_COMPILE("(Bi_inbuf.t -> '{}) ->"), p));
    }
  }
  return types;
}

}  // namespace ormelgen_emit::ob_emit
