// The OCaml annotation readers of each target, the representation's small operations and
// the pieces that record fields give their create_ functions.
#include "ormelgen_emit/typedefs/ocaml.h"

#include <gtest/gtest.h>

#include "failure_message.h"
#include "ormel/util.h"
#include "ormelgen_emit/biniou/biniou.h"
#include "ormelgen_emit/validate/ov_mapping.h"
#include "ormelgen_emit/common/ox_emit.h"

namespace {

namespace ocaml = ormelgen_emit::ocaml;
namespace mp = ormelgen_emit::mapping;
using ocaml::target;
using ormelgen_emit::ov_mapping::reprs;

// Keeps the module body alone and drops its head. typedefs_failure below loads the schema itself
// because it needs both.
ormel::ast::module_body load(const std::string& schema) {
  return ormel::util::load_string(schema).first.body;
}
// The annotation of the first definition's name, or of its body.
ormel::ast::annot def_annot(const std::string& schema) { return load(schema).front().def.annot; }
// Reads the outermost expression of the first definition: in `int wrap <ocaml ...>` that is the
// annotation of the wrap, not of the int inside it. The schema must hold at least one definition
// with a body, since front() and the pointer are used unchecked.
ormel::ast::annot body_annot(const std::string& schema) {
  return ormel::ast::annot_of_type_expr(*load(schema).front().def.expr);
}

using ormelgen_test::failure_of;

// The functions under test take a location for their errors. The messages expected below hold no
// position, so one dummy serves every call.
const ormel::ast::loc here = ormel::ast::dummy_loc;

TEST(OcamlAnnot, WrapTextsFromModuleOrFields) {
  // A module alone is enough: the three texts are its name followed by .t, .wrap and .unwrap.
  const auto m = body_annot("type t = int wrap <ocaml module=\"M\">");
  EXPECT_EQ(ocaml::get_ocaml_wrap({}, target::Json, here, m),
            (ocaml::ocaml_wrap{"M.t", "M.wrap", "M.unwrap"}));
  // Type parameters go in without their quote and go only before the type. One stands bare, as in
  // 'a M.t, while two or more need parentheses and commas.
  EXPECT_EQ(ocaml::get_ocaml_wrap({"a"}, target::Json, here, m)->t, "'a M.t");
  EXPECT_EQ(ocaml::get_ocaml_wrap({"a", "b"}, target::Json, here, m)->t, "('a, 'b) M.t");
  const auto own = body_annot("type t = int wrap <ocaml t=\"T\" wrap=\"W\" unwrap=\"U\">");
  EXPECT_EQ(ocaml::get_ocaml_wrap({}, target::Biniou, here, own),
            (ocaml::ocaml_wrap{"T", "W", "U"}));
  // A field given explicitly wins over the name derived from the module, field by field: here
  // unwrap becomes U while t and wrap still come from M.
  const auto mixed = body_annot("type t = int wrap <ocaml module=\"M\" unwrap=\"U\">");
  EXPECT_EQ(ocaml::get_ocaml_wrap({}, target::Json, here, mixed),
            (ocaml::ocaml_wrap{"M.t", "M.wrap", "U"}));
  // With neither a module nor any of the three fields there is no OCaml wrap at all. That is an
  // empty result and not an error, unlike the half-given annotation that follows.
  EXPECT_FALSE(ocaml::get_ocaml_wrap({}, target::Json, here, body_annot("type t = int wrap")));
  EXPECT_EQ(failure_of([] {
              ocaml::get_ocaml_wrap({}, target::Json, here,
                                    body_annot("type t = int wrap <ocaml t=\"T\">"));
            }),
            "Incomplete annotation. Missing t, wrap or unwrap");
}

TEST(OcamlAnnot, TargetSectionComesBeforeOcaml) {
  // Both sections set repr, so the result shows which one is read first. Json finds its own
  // ocaml_json section and gets classic; Biniou has no ocaml_biniou section here and falls back to
  // the shared ocaml one, poly.
  const auto a = body_annot("type t = [ A ] <ocaml_json repr=\"classic\"> <ocaml repr=\"poly\">");
  EXPECT_EQ(ocaml::get_ocaml_sum(target::Json, a), ocaml::ocaml_sum::Classic);
  EXPECT_EQ(ocaml::get_ocaml_sum(target::Biniou, a), ocaml::ocaml_sum::Poly);
  // An empty annotation gives the default, a polymorphic sum.
  EXPECT_EQ(ocaml::get_ocaml_sum(target::Json, {}), ocaml::ocaml_sum::Poly);
  EXPECT_EQ(ocaml::get_ocaml_list(target::Validate,
                                  body_annot("type t = int list <ocaml_validate repr=\"array\">")),
            ocaml::ocaml_list::Array);
}

TEST(OcamlAnnot, ModuleAndTypeOfDefinitionsNamedElsewhere) {
  using triple = std::tuple<std::string, std::string, std::string>;
  // The triple is the module of the type, the module of the target's functions, and the type's
  // name there. From `from="F"` the first is F_t for every target, and the second takes the
  // target's suffix: F_j, F_bs or F_v. Without a t field the name stays that of the definition, n.
  const auto from = def_annot("type n <ocaml from=\"F\"> = abstract");
  EXPECT_EQ(ocaml::get_ocaml_module_and_t(target::Json, "n", from), (triple{"F_t", "F_j", "n"}));
  EXPECT_EQ(ocaml::get_ocaml_module_and_t(target::Bucklescript, "n", from),
            (triple{"F_t", "F_bs", "n"}));
  EXPECT_EQ(ocaml::get_ocaml_module_and_t(target::Validate, "n", from),
            (triple{"F_t", "F_v", "n"}));
  // The default target has no suffix of its own, so both modules are F_t.
  EXPECT_EQ(ocaml::get_ocaml_module_and_t(target::Default, "n", from), (triple{"F_t", "F_t", "n"}));
  // `module` wins over `from` and is used as written, with no suffix, for both places. The t field
  // renames the type from n to u.
  const auto both = def_annot("type n <ocaml module=\"M\" from=\"F\" t=\"u\"> = abstract");
  EXPECT_EQ(ocaml::get_ocaml_module_and_t(target::Json, "n", both), (triple{"M", "M", "u"}));
  // A t field without `module` or `from` does not place the definition elsewhere, so the result is
  // empty.
  EXPECT_FALSE(
      ocaml::get_ocaml_module_and_t(target::Json, "n", def_annot("type n <ocaml t=\"u\"> = int")));
}

TEST(OcamlAnnot, FlagsAndInvalidValues) {
  // A flag counts as set when it is named without a value, and as unset when it is absent. Only a
  // value that is neither true nor false is an error, as checked after the loop.
  const std::vector<std::pair<std::string, bool>> flags = {{"<ocaml predef>", true},
                                                           {"<ocaml predef=\"true\">", true},
                                                           {"<ocaml predef=\"false\">", false},
                                                           {"", false}};
  for (const auto& [annot, value] : flags)
    EXPECT_EQ(ocaml::get_ocaml_predef(target::Json, def_annot("type t " + annot + " = int")), value)
        << annot;
  EXPECT_EQ(failure_of([] {
              ocaml::get_ocaml_predef(target::Json,
                                      def_annot("type t <ocaml predef=\"yes\"> = int"));
            }),
            "Invalid value \"yes\" for flag ocaml.predef");
  // An unknown repr is refused instead of falling back to the default. The same int16 is valid in
  // the biniou section, as the next test shows, so the two sections have separate sets of values.
  EXPECT_EQ(failure_of([] {
              ocaml::get_ocaml_int(target::Json, body_annot("type t = int <ocaml repr=\"int16\">"));
            }),
            "Invalid annotation <ocaml repr=\"int16\">");
}

TEST(BiniouAnnot, ReadsOnlyTheBiniouSection) {
  namespace b = ormelgen_emit::biniou;
  EXPECT_EQ(b::get_biniou_int(body_annot("type t = int <biniou repr=\"int16\">")),
            b::biniou_int::Int16);
  // The ocaml_biniou section describes the OCaml side, so its repr does not change the wire
  // format: the result is Svint, as for an int without annotation.
  EXPECT_EQ(b::get_biniou_int(body_annot("type t = int <ocaml_biniou repr=\"uvint\">")),
            b::biniou_int::Svint);
  EXPECT_EQ(b::get_biniou_float({}), b::biniou_float::Float64);
  EXPECT_EQ(b::get_biniou_list(body_annot("type t = int list <biniou repr=\"table\">")),
            b::biniou_list::Table);
}

TEST(OcamlAnnot, SchemaOfEachTargetHasOneEntryPerSection) {
  // Keeps order and repetitions, so a section listed twice would show up as a repeated name and
  // fail the comparisons.
  auto sections = [](target t) {
    std::vector<std::string> names;
    for (const auto& [section, fields] : ocaml::annot_schema_of_target(t)) names.push_back(section);
    return names;
  };
  using names = std::vector<std::string>;
  EXPECT_EQ(sections(target::Default), names{"ocaml"});
  // The extra parentheses are needed from two names on: the preprocessor would take the comma
  // inside the braces for one between macro arguments.
  EXPECT_EQ(sections(target::Validate), (names{"ocaml_validate", "ocaml"}));
  EXPECT_EQ(sections(target::Json), (names{"ocaml_json", "ocaml", "json"}));
  // BuckleScript also lists ocaml_json, after its own section and the shared ones.
  EXPECT_EQ(sections(target::Bucklescript), (names{"ocaml_bs", "ocaml", "json", "ocaml_json"}));
  EXPECT_EQ(sections(target::Biniou), (names{"ocaml_biniou", "ocaml", "biniou"}));
  // The first entry is ocaml_json, as compared above. Its 19 fields are counted after joining, so
  // adding or removing a field for this section means changing this number.
  EXPECT_EQ(ocaml::annot_schema_of_target(target::Json).front().second.size(), 19u);

  // With the joined schema the loader allows the fields of every entry of a section.
  ormel::util::load_options options;
  options.annot_schema = ocaml::annot_schema_of_target(target::Json);
  // The attr and from fields sit on a type's name and mutable on a record field's name, yet all
  // are accepted from the single ocaml_json entry.
  EXPECT_NO_THROW(
      ormel::util::load_string("type t <ocaml_json attr=\"a\" from=\"F\"> = abstract\ntype u = { x "
                               "<ocaml_json mutable> : int }",
                               options));
  // The json section is known to this schema but has no field lowercase_tags, so the loader must
  // throw: knowing the section is not enough.
  EXPECT_THROW(ormel::util::load_string("type t = [ A ] <json lowercase_tags>", options),
               ormel::ast::Ormel_error);
}

TEST(OcamlAnnot, Keywords) {
  for (const auto* w : {"and", "asr", "type", "val", "mutable", "nonrec", "of", "or", "lxor",
                        "struct", "virtual", "while", "with"})
    EXPECT_TRUE(ocaml::is_ocaml_keyword(w)) << w;
  // Near misses of keywords: another case, a longer word, a mere prefix, the empty string and a
  // word that sorts after them all. They catch a lookup that compares prefixes or runs off either
  // end of its table. A lone underscore is not counted as a keyword either.
  for (const auto* w : {"Type", "type_", "t", "", "an", "o", "withs", "zzz", "_"})
    EXPECT_FALSE(ocaml::is_ocaml_keyword(w)) << w;
}

// Field mappings of the first record of a schema, as the validation target maps them.
std::vector<mp::field_mapping<reprs>> record_fields(const std::string& schema) {
  // The record must be the first definition of the schema; std::get throws if that definition maps
  // to anything else. Types it refers to can follow it. The fields are returned by value because
  // the groups end with this function.
  const auto body = load(schema);
  const auto groups = ormelgen_emit::ov_mapping::defs_of_ormel_modules({{false, body}});
  return std::get<mp::Record<reprs>>(groups.front().second.front().value->base()).fields;
}

TEST(OcamlRepr, ImplicitDefaults) {
  const auto fields = record_fields(
      "type r = { a : int; b : int <ocaml repr=\"char\">; c : int <ocaml repr=\"int32\">; "
      "d : int <ocaml repr=\"int64\">; e : int <ocaml repr=\"float\">; f : float; g : string; "
      "h : bool; i : unit; j : int list; k : int list <ocaml repr=\"array\">; l : int option; "
      "m : int nullable; n : (int * int); o : r }");
  // One entry per field, in order. The char default holds a zero byte between two quotes, so its
  // length of 3 is given: built from the pointer alone, the string would end after the first
  // quote. An int with repr float gives `0.` while a float gives `0.0`. The tuple n and the named
  // type o have no implicit default.
  const std::vector<std::optional<std::string>> expected = {"0",         std::string("'\0'", 3),
                                                            "0l",        "0L",
                                                            "0.",        "0.0",
                                                            "\"\"",      "false",
                                                            "()",        "[]",
                                                            "[||]",      "None",
                                                            "None",      std::nullopt,
                                                            std::nullopt};
  // Stops the test on a mismatch, because the loop indexes expected by the position of the field
  // and would read past its end.
  ASSERT_EQ(fields.size(), expected.size());
  for (std::size_t i = 0; i < fields.size(); ++i)
    EXPECT_EQ(ocaml::get_implicit_ocaml_default(*fields[i].value), expected[i]) << fields[i].name;
}

TEST(OcamlRepr, UnwrapOption) {
  const auto fields =
      record_fields("type r = { a : int option; b : foo; c : int list }\ntype foo = int");
  // One option layer is removed, which leaves the int.
  EXPECT_TRUE(
      std::holds_alternative<mp::Int<reprs>>(ocaml::unwrap_option(fields[0].value)->base()));
  // unwrap_option gets no dereferencing function, so a name is not followed and the message gives
  // it. The list in the next check has no name to report, and the message ends earlier.
  EXPECT_EQ(failure_of([&] { ocaml::unwrap_option(fields[1].value); }), "Not an option type: foo");
  EXPECT_EQ(failure_of([&] { ocaml::unwrap_option(fields[2].value); }), "Not an option type");
}

TEST(OcamlRepr, SmallOperations) {
  EXPECT_EQ(ocaml::tick(ocaml::ocaml_sum::Poly), "`");
  EXPECT_EQ(ocaml::tick(ocaml::ocaml_sum::Classic), "");
  EXPECT_EQ(ocaml::dot(ocaml::ocaml_record::Record), ".");
  EXPECT_EQ(ocaml::dot(ocaml::ocaml_record::Object), "#");
  // A guard to call before writing code that handles records only: it returns quietly for a record
  // and fails for an object.
  EXPECT_NO_THROW(ocaml::obj_unimplemented(here, ocaml::ocaml_record::Record));
  EXPECT_EQ(failure_of([] { ocaml::obj_unimplemented(here, ocaml::ocaml_record::Object); }),
            "Sorry, OCaml objects are not supported");
}

TEST(RecordCreator, FieldFragmentsByKind) {
  using fragments = std::pair<std::string, std::string>;
  const auto fields = record_fields(
      "type r = { x : int; ?o : int option; ~l : int list; ~w <ocaml default=\"W.zero\"> : int "
      "wrap <ocaml module=\"W\">; "
      "~e <ocaml default=\"E.zero\"> : e; ?m : maybe; ~q : q }\n"
      "type e = abstract\ntype maybe = string option\ntype q = { y : int }");
  // This table knows `maybe` alone. The names e and q therefore stay as they are, while the field
  // m can be followed to its option.
  const auto deref = mp::make_deref<reprs>(ormelgen_emit::ov_mapping::defs_of_ormel_modules(
      {{false, load("type maybe = string option")}}));
  auto decl = [&](std::size_t i) { return ocaml::creator_decl<reprs>(deref, fields[i]); };
  // The first text is the argument in the creator's signature, the second the parameter in its
  // definition. The two must agree on the label and on whether it is optional.
  auto frag = [&](std::size_t i) {
    return fragments{decl(i), ocaml::creator_param<reprs>(deref, fields[i])};
  };
  EXPECT_EQ(frag(0), (fragments{"x: int", "~x"}));
  // An optional field loses its option in the signature, because OCaml's ?o already adds one: `int
  // option` is declared as `?o: int`.
  EXPECT_EQ(frag(1), (fragments{"?o: int", "?o"}));
  // A field with a default also becomes an optional argument but keeps its full type, since the
  // default fills it in. With no default annotated, the implicit one of a list, [], is used.
  EXPECT_EQ(frag(2), (fragments{"?l: int list", "?(l = [])"}));
  // The annotated default is copied as written, and the type shown is that of the wrap's module,
  // W.t, not the int it wraps.
  EXPECT_EQ(frag(3), (fragments{"?w: W.t", "?(w = W.zero)"}));
  EXPECT_EQ(frag(4), (fragments{"?e: e", "?(e = E.zero)"}));
  // The option is hidden behind the name `maybe`, so it must be dereferenced before it can be
  // removed; the result is string and not maybe.
  EXPECT_EQ(frag(5), (fragments{"?m: string", "?m"}));
  // The field is marked as having a default, but none is annotated and a record type has no
  // implicit one.
  EXPECT_EQ(failure_of([&] { decl(6); }), "Missing default field value");
  EXPECT_EQ(failure_of([&] { frag(6); }), "Missing default field value");
}

// The interface's creators dereference through the tops of the bodies of the definitions
// (their mapping dropped group by group): every field must give what the whole bodies give.
TEST(RecordCreator, TopsOfBodiesGiveWhatWholeBodiesGive) {
  // The types reach their meaning through several names: deep goes through id twice and then
  // through maybe before the option appears. The record r must stay last, because its fields are
  // taken from the back of the group.
  const auto body = load(
      "type ('a, 'b) p = { l : 'a; r : 'b }\ntype 'x two = ('x, 'x) p\ntype 'a id = 'a\n"
      "type 'a l2 = 'a list\ntype maybe = (int * string) option\ntype q = [ A | B of int ]\n"
      "type t = (int * int)\ntype n = int nullable\ntype deep = maybe id id\n"
      "type r = { ?a : int two option; ~b : string l2; ?c : maybe; ~d : n; ?e : deep; "
      "?f : int option id; ~g : bool id; ?h : q; ~i : q; ~j : t; ?k : t; ~l : int two; "
      "?m : string list id; ~o : maybe }");
  const auto groups = ormelgen_emit::ov_mapping::defs_of_ormel_modules({{false, body}});
  // The tops of every group are added before the first lookup, so a field can refer to any
  // definition.
  const auto tops = std::make_shared<mp::deref_table<reprs>>();
  for (const auto& [is_rec, defs] : groups) mp::add_tops(*tops, defs);
  const auto whole = mp::make_deref(groups);
  const auto top = mp::deref_over<reprs>(tops);
  const auto& fields = std::get<mp::Record<reprs>>(groups.front().second.back().value->base()).fields;
  // Both texts are declared outside the guarded call, so whatever was made before a failure is
  // compared too. If creator_decl fails, both stay empty and the message alone tells the results
  // apart.
  auto texts = [&](const mp::deref_fn<reprs>& deref, const mp::field_mapping<reprs>& f) {
    std::string decl, param;
    const auto failure = failure_of([&] {
      decl = ocaml::creator_decl<reprs>(deref, f);
      param = ocaml::creator_param<reprs>(deref, f);
    });
    return decl + "|" + param + "|" + failure;
  };
  for (const auto& f : fields) EXPECT_EQ(texts(top, f), texts(whole, f)) << f.name;
}

// A type of names alone is written straight; every type must read as the layout engine
// prints it, on either side of the margin.
TEST(RecordCreator, FieldTypesAsTheEnginePrintsThem) {
  // A valid type name of 70 letters. The tuple of two of them takes 145 characters with its
  // parentheses and separator, while types such as int stay very short.
  const std::string long_name(70, 'n');
  const std::string types[] = {
      "int",
      "string list option",
      "'a list",
      "(int, string) pair",
      "int wrap <ocaml module=\"W\">",
      "int wrap",
      "(int * string) list",
      "[ A | B of int ]",
      "{ a : int; b : string list }",
      "abstract",
      long_name + " list list",
      "(" + long_name + " * " + long_name + ")",
      "(" + long_name + ", int) pair",
  };
  for (const auto& type : types) {
    // The record comes first, as record_fields requires, and takes 'a so that `'a list` has its
    // parameter bound. The long name and pair are defined after it because some of the types use
    // them.
    const auto fields = record_fields("type 'a r = { x : " + type + " }\ntype " + long_name +
                                      " = int\ntype ('a, 'b) pair = ('a * 'b)");
    const auto& value = *fields[0].value;
    // Starts with text already in the string, to check that the type is added after it. The
    // expected layout is printed on its own, so the prefix must not move any line break.
    std::string out = "prefix";
    ocaml::append_ocaml_type<reprs>(out, value);
    EXPECT_EQ(out, "prefix" + ocaml::ocaml_of_expr(*ocaml::ocaml_of_expr_mapping(value)))
        << type;
  }
}

// The failure of printing a schema's type definitions in the groups that the emitters sort,
// with -rec or without; "no failure" for none.
std::string typedefs_failure(const std::string& schema, bool is_rec) {
  // The printed definitions are thrown away; what counts is whether making them fails. The groups
  // come from the same sorting as in the emitters, since a check could otherwise pass here on an
  // order they never produce.
  const auto m = ormel::util::load_string(schema).first;
  const auto groups = ormelgen_emit::ox_emit::sort_body(m.body, is_rec);
  return failure_of([&] {
    ocaml::ocaml_of_ormel(ocaml::Deriving_conv{}, target::Validate, std::nullopt, m.head, groups);
  });
}

}  // namespace

// OCaml refuses an abbreviation that reaches itself without passing a record or a sum.
TEST(OcamlTypedefs, CyclicAbbreviationsAreRefused) {
  const std::string refused =
      " is a cyclic abbreviation (not valid in OCaml): put a record or a sum type on its cycle";
  // The second message is for a cycle that goes through an application of a type OCaml does not
  // expand, and it names that type.
  const auto through = [](const std::string& type) {
    return " is a cyclic abbreviation (not valid in OCaml): its cycle passes through an "
           "application of " +
           type + ", which OCaml does not expand; put a record or a sum type on its cycle instead";
  };
  // A wrap without annotation adds no OCaml type, so `w = w wrap` is w itself; with t="int" the
  // definition becomes int and the cycle is gone. `l = l box` fails although box is a record,
  // because l is still a mere abbreviation of an application that contains it.
  const struct {
    std::string schema, failure;
  } cases[] = {
      {"type o = o option", "Type o" + refused},
      {"type l = l list", "Type l" + refused},
      {"type n = n nullable", "Type n" + refused},
      {"type w = w wrap", "Type w" + refused},
      {"type 'a alias = 'a list\ntype a = a alias", "Type a" + refused},
      {"type r = { next : r option }", "no failure"},
      {"type s = [ A of s option ]", "no failure"},
      {"type 'a box = { v : 'a }\ntype l = l box", "Type l" + through("box")},
      {"type w = w wrap <ocaml t=\"int\" wrap=\"Fun.id\" unwrap=\"Fun.id\">", "no failure"},
      {"type 'a e <ocaml module=\"E\"> = abstract\ntype o = o e", "Type o" + through("e")},
      // An empty sum is OCaml's empty variant type, which OCaml does not expand either, even
      // when defined in an earlier group.
      {"type 'a e = [ ]\ntype o = o e", "Type o" + through("e")},
  };
  // The answer must not depend on how the definitions are grouped, so each schema is tried both
  // ways.
  for (const auto& c : cases)
    for (const bool is_rec : {false, true})
      EXPECT_EQ(typedefs_failure(c.schema, is_rec), c.failure)
          << c.schema << (is_rec ? " (-rec)" : "");
}

// OCaml requires an abbreviation (anything but a record or a classic sum) to recur at its own
// parameters only; through a record or a classic sum any arguments are fine.
TEST(OcamlTypedefs, IrregularRecursiveAbbreviationsAreRefused) {
  // The message spells out the regular use: a single parameter stands bare, as in 'a t, and
  // several are put in parentheses.
  const auto refused = [](const std::string& name, const std::string& own) {
    return "Type " + name +
           " is a recursive abbreviation used at other arguments than its parameters (not valid "
           "in OCaml): use it as " +
           own + " " + name + " on its cycle, or put a record or a classic sum type there";
  };
  // The check follows abbreviations with their arguments put in. For `'a t = [ A of int u ]` and
  // `'a u = [ B of 'a t ]`, u at int contains int t, which differs from 'a t and is refused. If u
  // is a record, the walk stops there and nothing is wrong. A record with repr object does not
  // stop it, as an OCaml object type is an abbreviation too. In the last case t is regular and the
  // error names u.
  const struct {
    std::string schema, failure;
  } cases[] = {
      {"type 'a t = [ A of 'a t ]", "no failure"},
      {"type 'a t = [ A of 'a list t ]", refused("t", "'a")},
      {"type ('a, 'b) t = [ A of ('a, int) t ]", refused("t", "('a, 'b)")},
      {"type ('a, 'b) t = [ A of ('a, 'a) t ]", refused("t", "('a, 'b)")},
      {"type ('a, 'b) t = [ A of ('b, 'a) t ]", refused("t", "('a, 'b)")},
      {"type 'a t = [ A of 'a t list ]", "no failure"},
      {"type 'a t = [ A of ('a * int) t option ]", refused("t", "'a")},
      {"type 'a t = { x : 'a list t option }", "no failure"},
      {"type 'a t = [ A of 'a list t ] <ocaml repr=\"classic\">", "no failure"},
      {"type 'a t = { x : 'a list t option } <ocaml repr=\"object\">", refused("t", "'a")},
      // Through a record or classic sum, at any arguments, but not inside their arguments.
      {"type 'a t = [ A of 'a list r ]\ntype 'a r = { x : 'a t }", "no failure"},
      {"type 'a t = [ A of 'a list t r ]\ntype 'a r = { x : 'a t }", refused("t", "'a")},
      {"type 'a t = [ A of int t r ]\ntype 'a r = { x : 'a }", refused("t", "'a")},
      {"type 'a t = [ A of 'a t r ]\ntype 'a r = { x : 'a }", "no failure"},
      // Through other abbreviations, expanded at their arguments.
      {"type 'a t = 'a u\ntype 'a u = [ A of 'a t ]", "no failure"},
      {"type ('a, 'b) t = ('b, 'a) u\ntype ('a, 'b) u = [ A of ('a, 'b) t ]",
       refused("t", "('a, 'b)")},
      {"type 'a t = [ A of int u ]\ntype 'a u = [ B of 'a t ]", refused("t", "'a")},
      {"type 'a t = [ A of int u ]\ntype 'a u = { b : 'a t }", "no failure"},
      {"type 'a t = [ A of int w ]\ntype 'a w = 'a list", "no failure"},
      {"type t = [ A of int u ]\ntype 'a u = [ B of 'a list u | C of t ]", refused("u", "'a")},
  };
  for (const auto& c : cases)
    for (const bool is_rec : {false, true})
      EXPECT_EQ(typedefs_failure(c.schema, is_rec), c.failure)
          << c.schema << (is_rec ? " (-rec)" : "");
}
