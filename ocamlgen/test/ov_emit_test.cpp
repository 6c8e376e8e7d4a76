// Validator expressions of names, externals and scalars, where parentheses matter.
#include "ormelgen_emit/validate/ov_emit.h"

#include <gtest/gtest.h>

namespace {

namespace mp = ormelgen_emit::mapping;
namespace ov = ormelgen_emit::ov_mapping;
namespace repr = ormelgen_emit::ocaml::repr;
using ormelgen_emit::ov_emit::get_validator_name;
using ov::reprs;
using ov::validate_repr;

const ormel::ast::loc here = ormel::ast::dummy_loc;

// A type variable becomes a validator argument with a double underscore: `a` is written
// `validate__a`.
ov::vptr tvar(const std::string& v) { return mp::make<reprs>(mp::Tvar<reprs>{here, v}); }
// An empty slot is a plain reference to the type's validator. A filled one holds the reference's
// own check and whether nothing below it needs checking.
ov::vptr name(const std::string& n, std::vector<ov::vptr> args,
              std::optional<validate_repr> slot = std::nullopt) {
  return mp::make<reprs>(mp::Name<reprs>{here, n, std::move(args), slot});
}
// Shallow is true, since a string has nothing below it.
ov::vptr checked_string(std::optional<std::string> check) {
  return mp::make<reprs>(mp::String<reprs>{{here, repr::String{}, {check, true}}});
}

// The `true` argument asks for parentheses, which are added only around an application:
// `validate_t` alone stays bare. A nested application gets them without asking, or its arguments
// would be read as the outer function's.
TEST(ValidatorName, NamesExternalsAndScalars) {
  const auto inner = name("t", {tvar("a")});
  EXPECT_EQ(get_validator_name(*name("u", {inner, tvar("b")})),
            "validate_u (validate_t validate__a) validate__b");
  EXPECT_EQ(get_validator_name(*name("u", {inner}), true), "(validate_u (validate_t validate__a))");
  EXPECT_EQ(get_validator_name(*name("t", {}), true), "validate_t");

  // A shallow reference only runs its own check; one with something below calls the type's.
  EXPECT_EQ(get_validator_name(*name("t", {}, validate_repr{"c", true})), "( c )");
  // With no check and nothing below, the text is a function that accepts every value.
  EXPECT_EQ(get_validator_name(*name("t", {}, validate_repr{std::nullopt, true})),
            "(fun _ _ -> None)");
  EXPECT_EQ(get_validator_name(*name("t", {}, validate_repr{std::nullopt, false})), "validate_t");
  // With both, the reference's own check runs first, and the type's validator is called only if it
  // returned None.
  EXPECT_EQ(get_validator_name(*name("t", {}, validate_repr{"c", false})),
            "(fun path x -> match ( c ) path x with | Some _ as err -> err | None -> "
            "(validate_t) path x)");

  // The function is built from the second module and the type name, `E_v` and `u`; neither `E_t`
  // nor the name `e` appears in the text.
  const auto ext = mp::make<reprs>(mp::External<reprs>{
      here, "e", {tvar("a")}, repr::External{"E_t", "E_v", "u"}, {std::nullopt, false}});
  EXPECT_EQ(get_validator_name(*ext), "E_v.validate_u validate__a");

  // A check given as an argument is a whole function text, so it is put in parentheses.
  EXPECT_EQ(get_validator_name(*name("ext", {checked_string("fun p x -> None")})),
            "validate_ext (fun p x -> None)");
  EXPECT_EQ(get_validator_name(*name("ext", {checked_string(std::nullopt)})),
            "validate_ext (fun _ _ -> None)");
  EXPECT_EQ(get_validator_name(*checked_string("f")), "f");
  EXPECT_EQ(ormelgen_emit::ov_emit::get_left_validator_name("pair", {"a", "b"}),
            "validate_pair validate__a validate__b");
}

}  // namespace
