// The entry point of -bs: load, map the definitions as written and after expansion, and write
// the interface and the implementation; with the naming and checks both codec halves share.
#include "ormelgen_emit/bucklescript/obuckle_emit.h"

#include <fmt/compile.h>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <stdexcept>

#include "ormel/failure.h"
#include "ormel/quote.h"
#include "ormel/utf8.h"
#include "ormelgen_emit/common/error.h"
#include "ormelgen_emit/common/overloaded.h"
#include "ormelgen_emit/json/oj_emit.h"

namespace ormelgen_emit::obuckle_emit {

namespace mp = mapping;
namespace repr = ocaml::repr;

namespace {

std::string codec_name(const half& s, const jmapping& x, bool paren);

std::string application(const half& s, std::string head, const std::vector<jptr>& args,
                        bool paren) {
  for (const auto& a : args) head.append(" ").append(codec_name(s, *a, true));
  return paren && !args.empty() ? "(" + head + ")" : head;
}

// The function of an application: read_t, or M.read_t for an external type.
std::string head(const half& s, const jmapping& x) {
  if (const auto* e = std::get_if<mp::External<reprs>>(&x.base()))
    return mapping::get<repr::External>(e->ocaml_repr).functions_module + "." + s.prefix +
           mapping::get<repr::External>(e->ocaml_repr).type_name;
  return s.prefix + std::get<mp::Name<reprs>>(x.base()).name;
}

const std::vector<jptr>* arguments(const jmapping& x) {
  if (const auto* n = std::get_if<mp::Name<reprs>>(&x.base())) return &n->args;
  if (const auto* e = std::get_if<mp::External<reprs>>(&x.base())) return &e->args;
  return nullptr;
}

bool is_composite(const jmapping& x);

bool has_composite_in(const std::vector<jptr>& args) {
  return std::any_of(args.begin(), args.end(), [](const auto& a) { return is_composite(*a); });
}

// Whether the codec of the node is more than a name: a composite type,
// or an application with such an argument, which expansion leaves to an external type, as in
// (int * string) ext.
bool is_composite(const jmapping& x) {
  if (const auto* args = arguments(x)) return has_composite_in(*args);
  return std::visit(overloaded{
                        [](const mp::Tvar<reprs>&) { return false; },
                        [](const mp::Abstract<reprs>&) { return true; },
                        [](const auto& n) {
                          return !std::is_base_of_v<mp::scalar<reprs>, std::decay_t<decltype(n)>>;
                        },
                    },
                    x.base());
}

std::string_view int_member(ocaml::ocaml_int k) {
  switch (k) {
    case ocaml::ocaml_int::Int:
      return "int";
    case ocaml::ocaml_int::Char:
      return "char";
    case ocaml::ocaml_int::Int32:
      return "int32";
    case ocaml::ocaml_int::Int64:
      return "int64";
    case ocaml::ocaml_int::Float:
      return "float";
  }
  throw std::logic_error("Obuckle_emit: int representation");
}

// The combinator of a scalar, none for any other node.
std::optional<std::string_view> scalar_member(const jmapping& x) {
  return std::visit(
      overloaded{
          [](const mp::Unit<reprs>&) { return std::optional<std::string_view>("unit"); },
          [](const mp::Bool<reprs>&) { return std::optional<std::string_view>("bool"); },
          [](const mp::Int<reprs>& n) {
            return std::optional(int_member(mapping::get<repr::Int>(n.ocaml_repr).kind));
          },
          [](const mp::Float<reprs>&) { return std::optional<std::string_view>("float"); },
          [](const mp::String<reprs>&) { return std::optional<std::string_view>("string"); },
          [](const auto&) { return std::optional<std::string_view>(); },
      },
      x.base());
}

std::string codec_name(const half& s, const jmapping& x, bool paren) {
  if (const auto member = scalar_member(x)) {
    std::string ident;
    ident.reserve(s.module.size() + member->size());
    ident += s.module;
    ident += *member;
    return ident;
  }
  return std::visit(
      overloaded{
          [&](const mp::Name<reprs>& n) { return application(s, head(s, x), n.args, paren); },
          [&](const mp::External<reprs>& n) { return application(s, head(s, x), n.args, paren); },
          [&](const mp::Tvar<reprs>& n) { return s.prefix + ox_emit::name_of_var(n.name); },
          [](const auto&) -> std::string {
            throw std::logic_error("Obuckle_emit: a composite node has no codec name");
          },
      },
      x.base());
}

}  // namespace

const ormel::annot::annot_schema& annot_schema() {
  static const auto schema = ocaml::annot_schema_of_target(ocaml::target::Bucklescript);
  return schema;
}

const half decoders{"read_", "Ormelgen_codec_runtime.Decode.", write_reader};
const half encoders{"write_", "Ormelgen_codec_runtime.Encode.", write_writer};

std::string get_left_reader_name(const std::string& name, const std::vector<std::string>& params) {
  return ox_emit::left_name(decoders.prefix, name, params);
}
std::string get_left_writer_name(const std::string& name, const std::vector<std::string>& params) {
  return ox_emit::left_name(encoders.prefix, name, params);
}

namespace {

// ( <codec> ), an argument of a combinator or of an application.
void parenthesized(code_text& out, const half& h, const bs_settings& p, const jmapping& x) {
  out.emit(R"(
    (
      $codec$
    )
  )"_code,
           {{"codec", [&] { h.codec(out, std::nullopt, p, x); }}});
}

}  // namespace

void leaf(code_text& out, const half& h, const bs_settings& p, const jmapping& x) {
  const auto* args = arguments(x);
  // Most leaves are a scalar or a name alone, written without making their name.
  if (const auto member = scalar_member(x))
    return out.emit("$module$$member$"_code, {{"module", h.module}, {"member", *member}});
  const auto* name = std::get_if<mp::Name<reprs>>(&x.base());
  if (name && name->args.empty())
    return out.emit("$prefix$$name$"_code, {{"prefix", h.prefix}, {"name", name->name}});
  if (!args || !has_composite_in(*args))
    return out.emit("$codec$"_code, {{"codec", codec_name(h, x, false)}});
  const auto argument_codecs = [&] {
    for (const auto& a : *args) {
      if (is_composite(*a))
        parenthesized(out, h, p, *a);
      else
        out.emit("$codec$"_code, {{"codec", codec_name(h, *a, true)}});
    }
  };
  out.emit(R"(
    $function$
      $arguments$
  )"_code,
           {{"function", head(h, x)}, {"arguments", argument_codecs}});
}

jptr unwrap_f_value(const field_info& f, const bs_settings& p) {
  if (!f.unwrapped) return f.field->value;
  return ocaml::unwrap_option<reprs>(p.deref(f.field->value));
}

std::pair<jptr, jptr> get_assoc_type(const bs_settings& p, const ormel::ast::loc& l,
                                     const jptr& element) {
  auto [key, value] = ox_emit::get_assoc_type<reprs>(p.deref, l, element);
  for (auto k = p.deref(key); const auto* w = std::get_if<mp::Wrap<reprs>>(&k->base());
       k = p.deref(w->elt)) {
    if (mapping::get<repr::Wrap>(w->ocaml_repr).wrap)
      error::error(l,
                   "The keys of a list with <json repr=\"object\"> cannot have an OCaml wrap in "
                   "-bs mode: the codec runtime reads and writes them as plain strings");
  }
  return {std::move(key), std::move(value)};
}

void check_variant_arg(const mp::variant_mapping<reprs>& v) {
  if (v.arg && std::holds_alternative<mp::Record<reprs>>(v.arg->base()))
    error::error(v.loc,
                 "Cannot read or write a variant whose argument is an inline record in -bs mode "
                 "(not supported by OCaml); use a named record type instead");
}

namespace {

constexpr std::string_view can_be_null_text =
    "can be null in JSON (unit, abstract, nullable, or a name for one), and the codec runtime "
    "reads a null member as a missing one";

// Whether null, read as the field's value, gives its default: () of a unit, None of a nullable,
// behind names and wraps without an OCaml wrap (whose value would be another).
bool null_is_default(const field_info& f, const bs_settings& p) {
  auto value = p.deref(f.field->value);
  while (const auto* w = std::get_if<mp::Wrap<reprs>>(&value->base())) {
    if (mapping::get<repr::Wrap>(w->ocaml_repr).wrap) return false;
    value = p.deref(w->elt);
  }
  return ocaml::get_implicit_ocaml_default(*value) == f.default_value;
}

}  // namespace

void check_null_read_back(const field_info& f, const bs_settings& p) {
  if (!f.optional || !f.own_null) return;
  if (f.unwrapped)
    error::error(f.field->loc,
                 fmt::format("This optional field cannot be read or written in -bs mode: the "
                             "value of its option {}, so Some of a null value would be read "
                             "back as None",
                             can_be_null_text));
  if (!null_is_default(f, p))
    error::error(f.field->loc,
                 fmt::format("This field cannot be read or written in -bs mode: its value {}, so "
                             "null would be read back as the default {}",
                             can_be_null_text, *f.default_value));
}

std::string sum_tick(const mp::Sum<reprs>& sum) {
  return ocaml::tick(mapping::get<repr::Sum>(sum.ocaml_repr).kind);
}

const std::string& ocaml_cons(const mp::variant_mapping<reprs>& v) {
  return mapping::get<repr::Variant>(v.ocaml_repr).variant.cons;
}

const std::string& json_cons(const mp::variant_mapping<reprs>& v) {
  return mapping::get<ormel::json::repr::Variant>(v.target_repr).variant.json_cons;
}

namespace {

bool is_ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }

}  // namespace

std::string json_name_literal(const ormel::ast::loc& l, std::string_view name) {
  std::vector<std::string> parts;
  for (size_t i = 0; i < name.size();) {
    size_t end = i;
    if (is_ascii(name[i])) {
      while (end < name.size() && is_ascii(name[end])) ++end;
      parts.push_back(ormel::quote(name.substr(i, end - i)));
    } else {
      while (end < name.size() && !is_ascii(name[end])) {
        const auto n = ormel::utf8::sequence(name.substr(end));
        if (n == 0)
          error::error(l, fmt::format("The JSON name {} is not UTF-8 text, which -bs mode needs: "
                                      "BuckleScript strings are Unicode text",
                                      ormel::quote(name)));
        end += n;
      }
      parts.push_back(fmt::format("{{js|{}|js}}", name.substr(i, end - i)));
    }
    i = end;
  }
  if (parts.empty()) return ormel::quote(name);
  if (parts.size() == 1) return parts.front();
  return fmt::format("({})", fmt::join(parts, " ^ "));
}

void check_not_empty(const mp::Sum<reprs>& sum) {
  if (sum.variants.empty())
    error::error(sum.loc,
                 "An empty sum cannot be read or written in -bs mode: its OCaml type "
                 "(type t = |) needs OCaml 4.07, and BuckleScript is OCaml 4.06");
}

void check_not_open_enum(const ormel::json::json_sum& s) {
  if (s.json_open_enum) throw ormel::Failure("open_enum is not supported in bucklescript mode");
}

void unary(code_text& out, const half& h, std::string_view combinator, const bs_settings& p,
           const jmapping& elt) {
  out.emit(R"(
    $module$$combinator$ (
      $codec$
    )
  )"_code,
           {
               {"module", h.module},
               {"combinator", combinator},
               {"codec", [&] { h.codec(out, std::nullopt, p, elt); }},
           });
}

void tuple(code_text& out, const half& h, const bs_settings& p, const mp::Tuple<reprs>& t) {
  out.emit(R"(
    $module$tuple$n$
      $cells$
  )"_code,
           {{"module", h.module},
            {"n", t.cells.size()},
            {"cells", [&] {
               for (const auto& c : t.cells) parenthesized(out, h, p, *c.value);
             }}});
}

std::string codec_type(const half& h, const std::vector<std::string>& params,
                       std::string_view quote, std::string_view type) {
  std::vector<std::string> arguments;
  for (const auto& v : params) arguments.push_back(fmt::format("{}{} {}t ->", quote, v, h.module));
  return fmt::format("{} {} {}t", fmt::join(arguments, " "), type, h.module);
}

namespace {

using value_type_fn = std::function<std::string(const jdef&)>;

// bsc's OCaml 4.06 cannot generalize a type variable under a recursive type alias in a
// function's polymorphic type ('a 'b. ... ([ `Node of 't list | `Leaf of 'a ] as 't) ...),
// which a phantom abbreviation on a cycle is written as.
void check_poly_value_type(const jdef& d, std::string_view value) {
  if (value.find(" as '") == std::string_view::npos) return;
  error::error(d.loc, fmt::format("This type cannot be read or written in -bs mode: its codecs "
                                  "need the polymorphic type {}, whose recursive type alias "
                                  "BuckleScript (OCaml 4.06) cannot generalize",
                                  value));
}

bool is_ident_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '\'';
}

// OCaml gives the functions of one `let rec` one type each, so a codec of a parameterized
// definition in a recursive group declares its polymorphic type. OCaml 4.06 (bsc) does not
// generalize a variable of 'a. ... that the row of a polymorphic variant matched in the body
// meets, but it does a locally abstract type: type a b. a Encode.t -> b Encode.t -> (a, b) t
// Encode.t. The value type's variables are all the parameters' (an alias's is refused before),
// each written without its quote: the quote that starts a word, not one inside a name (t').
std::string locally_abstract(const half& h, const std::vector<std::string>& params,
                             std::string_view value) {
  std::string type;
  for (size_t i = 0; i < value.size(); ++i)
    if (value[i] != '\'' || (i > 0 && is_ident_char(value[i - 1]))) type.push_back(value[i]);
  return fmt::format("type {}. {}", fmt::join(params, " "), codec_type(h, params, "", type));
}

// The type of a record or classic sum in its codec. Under a polymorphic type a named type
// variable of the body would be, for OCaml 4.06, one of the whole definition, less general than
// the annotation's: the parameters are left to inference, as in (t : _ box).
std::string body_type(const ormel::expand::type_origins& origins, const jdef& d, bool poly) {
  if (!poly || origins.find(d.name) != origins.end())
    return ox_emit::get_type_constraint(origins, d);
  return ocaml::type_application(std::vector<std::string>(d.params.size(), "_"), d.name);
}

// All writers of a group, then all its readers, one binding per definition that has a value:
// the first opens it, the others join it. In a recursive group a codec is eta-expanded:
// let rec write_t js = ( ... ) js; a polymorphic type, when given, is declared before the
// parameters. Each definition's codec is written into the text, its body made in `body` first.
void write_ocaml_bs_impl(ox_emit::text_out& impl, code_text& body,
                         const ormel::expand::type_origins& origins,
                         const value_type_fn& value_type, const bs_settings& p, bool is_rec,
                         const std::vector<jdef>& defs) {
  const auto bindings = [&](const half& h, const auto& left_name) {
    bool first = true;
    for (const auto& d : defs) {
      if (!d.value) continue;
      // Given only where the codec declares its polymorphic type.
      std::optional<std::string> poly;
      if (const auto value = value_type(d); !value.empty()) {
        check_poly_value_type(d, value);
        poly = locally_abstract(h, d.params, value);
      }
      std::optional<std::string> type;
      if (ox_emit::needs_type_annot(*d.value)) type = body_type(origins, d, poly.has_value());
      const auto keyword = ox_emit::get_let(is_rec, first).first;
      body.clear();
      h.codec(body, type, p, *d.value);
      const std::string_view eta = is_rec ? " js" : "";
      impl.write_code([&](code_text& code) {
        ox_emit::write_function_def(code, keyword, left_name(d.name, d.params) + std::string(eta),
                                    std::nullopt, poly, body, eta);
      });
      first = false;
    }
  };
  bindings(encoders, get_left_writer_name);
  bindings(decoders, get_left_reader_name);
}

}  // namespace

void make_ocaml_files(const ox_emit::settings& s) {
  // The command line's conversions are never printed in this mode, only a definition's own attrs.
  ox_emit::settings without_convs = s;
  without_convs.pp_convs = ocaml::Deriving_conv{};
  ox_emit::ocaml_files files(s.output_base);
  auto prep = ox_emit::prepare<reprs>(
      without_convs, annot_schema(), ocaml::target::Bucklescript, files,
      [&](const ocaml::module_groups& groups, ox_emit::text_ahead& intf) {
        oj_emit::interface_functions(s, groups, ocaml::target::Bucklescript, intf,
                                     [](std::string& buffer, bool with_create, const auto& deref,
                                        const std::vector<jdef_group>& defs) {
                                       for (const auto& [is_rec, group] : defs)
                                         for (const auto& d : group)
                                           if (ox_emit::include_intf(d))
                                             make_ocaml_bs_intf(buffer, with_create, deref, d);
                                     });
      });
  const auto tops = std::make_shared<mapping::deref_table<reprs>>();
  const bs_settings p{mapping::deref_over<reprs>(tops)};
  ox_emit::write_ocaml(files, prep.intf, prep.impl, [&] {
    // Written group by group, each definition's codec body made in a code text reused from one
    // definition to the next.
    auto body = ox_emit::function_body();
    oj_mapping::group_mapper map(ocaml::target::Bucklescript, prep.origins,
                                 std::move(prep.nulls));
    ox_emit::write_groups<reprs>(
        s, ocaml::target::Bucklescript, prep, tops, ox_emit::bodies_read::tops,
        ox_emit::group_by_group([&](const ormel::ast::module_body& items) { return map(items); }),
        [&](bool is_rec, const std::vector<jdef>& defs, const value_type_fn& value_type) {
          write_ocaml_bs_impl(prep.impl, body, prep.origins, value_type, p, is_rec, defs);
        });
  });
}

}  // namespace ormelgen_emit::obuckle_emit
