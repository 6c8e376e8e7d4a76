// Which nodes of a schema have something to check below them, and the validator texts that
// annotations ask for.
#include "ormelgen_emit/validate/ov_mapping.h"

#include <gtest/gtest.h>

#include "ormel/failure.h"
#include "ormel/util.h"
#include "ormelgen_emit/validate/validate.h"

namespace {

namespace mp = ormelgen_emit::mapping;
namespace ov = ormelgen_emit::ov_mapping;
using ov::reprs;
using ov::validate_repr;

std::vector<ov::vdef_group> map_schema(const std::string& schema) {
  const auto body = ormel::util::load_string(schema).first.body;
  return ov::defs_of_ormel_modules({{false, body}});
}

// The schema's definitions in groups as the sort makes them (each named definition in a group
// before its users', or in the same), or each in a group of its own in source order, where a
// group may name a later one.
std::vector<ov::vdef_group> map_schema_sorted(const std::string& schema) {
  ormelgen_emit::ocaml::module_groups groups;
  for (auto& g : ormel::util::tsort(ormel::util::load_string(schema).first.body))
    groups.emplace_back(g.is_cycle, std::move(g.items));
  return ov::defs_of_ormel_modules(std::move(groups));
}
std::vector<ov::vdef_group> map_schema_one_by_one(const std::string& schema) {
  ormelgen_emit::ocaml::module_groups groups;
  for (auto& item : ormel::util::load_string(schema).first.body)
    groups.push_back({false, {std::move(item)}});
  return ov::defs_of_ormel_modules(groups);
}

const ov::vdef& find(const std::vector<ov::vdef_group>& groups, const std::string& name) {
  for (const auto& [is_rec, defs] : groups) {
    for (const auto& d : defs) {
      if (d.name == name) return d;
    }
  }
  throw std::runtime_error("no definition " + name);
}

// The pair of a definition's value; a Name without slot stands for (none, shallow).
validate_repr pair_of(const ov::vmapping& m) {
  return std::visit(
      [](const auto& n) -> validate_repr {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, mp::Tvar<reprs>>) {
          return {std::nullopt, false};
        } else if constexpr (std::is_same_v<N, mp::Name<reprs>>) {
          return n.target_repr.value_or(validate_repr{std::nullopt, true});
        } else {
          return n.target_repr;
        }
      },
      m.base());
}

bool shallow(const std::vector<ov::vdef_group>& groups, const std::string& name) {
  return pair_of(*find(groups, name).value).shallow;
}

TEST(Shallow, WhatLiesBelowDecides) {
  const std::string schema = R"(
type plain = { a : int; b : string list }
type pos = int <ocaml valid="fun x -> x > 0">
type uses_pos = { p : pos }
type tree = { children : tree list }
type 'a box = { v : 'a }
type int_box = int box
type has_abstract = { x : abstract }
type ext <ocaml module="M"> = abstract
type uses_ext = ext list
type raw = abstract
type uses_raw = raw option
type wrapped = uses_pos wrap <ocaml t="T" wrap="W" unwrap="U">
type plain_wrap = uses_pos wrap
type checked_list = string list <ocaml valid="fun l -> l <> []">
type checked_cycle = { next : checked_cycle option } <ocaml validator="v">
type uses_later = later option
type later = int <ocaml valid="fun x -> x > 0">
type ping = { p : pong option }
type pong = { q : ping list }
)";
  const auto g = map_schema(schema);
  const std::vector<std::pair<std::string, bool>> expected = {
      {"plain", true},       {"uses_pos", false},    {"tree", true},
      {"box", false},        {"int_box", false},     {"has_abstract", false},
      {"uses_ext", false},   {"uses_raw", false},    {"wrapped", true},
      {"plain_wrap", false}, {"checked_list", true}, {"checked_cycle", false},
      {"uses_later", false}, {"ping", true},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(shallow(g, name), value) << name;
  // Groups are settled one at a time, whatever they name.
  for (const auto& grouped : {map_schema_sorted(schema), map_schema_one_by_one(schema)}) {
    for (const auto& [name, value] : expected) EXPECT_EQ(shallow(grouped, name), value) << name;
  }

  const auto& fields = std::get<mp::Record<reprs>>(find(g, "plain").value->base()).fields;
  for (const auto& f : fields) EXPECT_TRUE(f.target_repr.shallow);
  const auto& p = std::get<mp::Record<reprs>>(find(g, "uses_pos").value->base()).fields.front();
  EXPECT_FALSE(p.target_repr.shallow);
  const auto& slot = std::get<mp::Name<reprs>>(p.value->base()).target_repr;
  ASSERT_TRUE(slot);
  EXPECT_FALSE(slot->validator);
  EXPECT_FALSE(slot->shallow);
  const auto& x = std::get<mp::Record<reprs>>(find(g, "has_abstract").value->base()).fields.front();
  EXPECT_TRUE(pair_of(*x.value).shallow);  // the Abstract node itself has nothing to check

  for (const auto& [is_rec, defs] : g) {
    for (const auto& d : defs) EXPECT_FALSE(d.target_repr.shallow);
  }
}

TEST(Shallow, ExpandedCopiesOfParameterizedTypes) {
  const auto body =
      ormel::util::load_string("type 'a box = { v : 'a }\ntype t = int box").first.body;
  const auto [expanded, origins] = ormel::expand::expand_module_body(body, "_", true, false);
  const auto g = ov::defs_of_ormel_modules({{false, expanded}});
  for (const auto& [name, origin] : origins) {
    if (origin.constructor == "box") {
      EXPECT_TRUE(shallow(g, name)) << name;
    }
  }
  EXPECT_FALSE(shallow(g, "box"));
}

// One group in source order, each definition naming the next: every definition reaches the
// end of the chain, so a check there (or a cycle back through a checked node) reaches all.
TEST(Shallow, LongChainsOfReferencesInOneGroup) {
  const int n = 5000;
  auto chain = [&](const std::string& last) {
    std::string schema;
    for (int i = 0; i < n; ++i)
      schema +=
          "type t" + std::to_string(i) + " = { next : t" + std::to_string(i + 1) + " option }\n";
    return schema + "type t" + std::to_string(n) + " = " + last + "\n";
  };
  const auto plain = map_schema(chain("int"));
  const auto checked = map_schema(chain("int <ocaml valid=\"fun x -> x > 0\">"));
  const auto cycle = map_schema(chain("{ back : t0 } <ocaml validator=\"v\">"));
  for (int i = 0; i < n; i += 499) {
    const auto name = "t" + std::to_string(i);
    EXPECT_TRUE(shallow(plain, name)) << name;
    EXPECT_FALSE(shallow(checked, name)) << name;
    EXPECT_FALSE(shallow(cycle, name)) << name;
  }
  // The checked body's own check is the definition's validator, not something below it.
  EXPECT_TRUE(shallow(checked, "t" + std::to_string(n)));
  EXPECT_FALSE(shallow(cycle, "t" + std::to_string(n)));
}

TEST(Shallow, DefinitionsAndExternals) {
  const auto g = map_schema(
      "type ext <ocaml module=\"M\"> = abstract <ocaml validator=\"check\">\ntype raw = abstract");
  const auto& ext = std::get<mp::External<reprs>>(find(g, "ext").value->base());
  EXPECT_EQ(std::optional<std::string>(ext.target_repr.validator), "check");
  EXPECT_FALSE(ext.target_repr.shallow);
  const auto& raw = std::get<mp::Abstract<reprs>>(find(g, "raw").value->base());
  EXPECT_TRUE(raw.target_repr.shallow);
}

TEST(Validators, FromAnnotations) {
  namespace v = ormelgen_emit::validate;
  auto annot = [](const std::string& a) {
    return ormel::ast::annot_of_type_expr(
        *ormel::util::load_string("type t = int " + a).first.body.front().def.expr);
  };
  EXPECT_EQ(v::get_validator(annot("<ocaml validator=\"f\" valid=\"p\">")), "f");
  EXPECT_EQ(v::get_validator(annot("<ocaml_validate validator=\"f\">")), std::nullopt);
  EXPECT_EQ(v::get_validator(annot("<ocaml valid=\"p\">")), v::make_full_validator("p"));
  EXPECT_EQ(v::make_full_validator("fun s -> s <> \"\\\"\n\x01\xff\""),
            "fun path x ->\n"
            "    let msg = \"Failed check by fun s -> s <> \\\"\\\\\\\"\\n\\001\\255\\\"\" in\n"
            "    if (fun s -> s <> \"\\\"\n\x01\xff\") x then\n"
            "      None\n"
            "    else\n"
            "      Some (Ormelgen_runtime.Util.Validation.error ~msg path)");
}

TEST(ValidationMapping, Errors) {
  using map_fn = std::vector<ov::vdef_group> (*)(const std::string&);
  auto message = [](const std::string& schema, map_fn map = map_schema) -> std::string {
    try {
      map(schema);
    } catch (const ormel::Failure& e) {
      return e.what();
    }
    return "no failure";
  };
  EXPECT_EQ(message("type t = int shared"), "Sharing is not supported");
  EXPECT_EQ(message("type r = { x <ocaml default=\"1\"> : int }"),
            "File \"\", line 1, characters 11-38:\nSuperfluous default OCaml value");
  // Checks are read before anything is mapped, body by body, the nodes nearest the root first.
  EXPECT_EQ(message("type t = { a : int <ocaml validator> list; b : string <ocaml validator> }\n"
                    "type u = int <ocaml validator>"),
            "File \"\", line 1, characters 61-70:\nMissing value for annotation ocaml.validator");
  // Also when the definitions are in groups of their own, mapped a group at a time.
  EXPECT_EQ(message("type r = { x <ocaml default=\"1\"> : int }\ntype u = int <ocaml validator>",
                    map_schema_one_by_one),
            "File \"\", line 2, characters 20-29:\nMissing value for annotation ocaml.validator");
}

}  // namespace
