// Substitution of type variables, dereferencing of names and the recognition of abstract.
#include "ormelgen_emit/common/mapping.h"

#include <gtest/gtest.h>

#include "ormel/failure.h"
#include "ormel/util.h"

namespace {

namespace mp = ormelgen_emit::mapping;

// Slots are plain numbers here: the operations copy them and never look inside.
struct reprs {
  using ocaml = int;
  using target = int;
};
using ptr = mp::ptr<reprs>;
using def = mp::def<reprs>;

// Columns are offsets from the line start, which is 0 here, so `start` is also the printed column:
// at(20) shows as "characters 20-21". Tests that give each reference its own start can tell from
// the message which one failed.
ormel::ast::loc at(int start) { return {{"s.ormel", 1, 0, start}, {"s.ormel", 1, 0, start + 1}}; }

ptr tvar(const std::string& v) { return mp::make<reprs>(mp::Tvar<reprs>{at(0), v}); }
ptr integer() { return mp::make<reprs>(mp::Int<reprs>{{at(0), 1, 2}}); }
ptr string() { return mp::make<reprs>(mp::String<reprs>{{at(0), 1, 2}}); }
ptr name(const std::string& n, std::vector<ptr> args = {}, int start = 0) {
  return mp::make<reprs>(mp::Name<reprs>{at(start), n, std::move(args), std::nullopt});
}
// The slots of a cell (3, 4) and of the tuple around it (5, 6) all differ, so a slot copied from
// the wrong node or the wrong side shows in a check.
ptr tuple(std::vector<ptr> elements) {
  std::vector<mp::cell_mapping<reprs>> cells;
  for (auto& e : elements) cells.push_back({at(0), e, 3, 4});
  return mp::make<reprs>(mp::Tuple<reprs>{at(0), std::move(cells), 5, 6});
}
ptr wrap(ptr inner) { return mp::make<reprs>(mp::Wrap<reprs>{{at(0), std::move(inner), 0, 0}}); }
// A null body makes a definition that is known by name but has nothing to resolve to.
def definition(const std::string& n, std::vector<std::string> params, ptr body) {
  return {at(0), n, std::move(params), std::move(body), 0, 0};
}
// All definitions go into one group, so a body may name a definition that comes later in the list.
mp::deref_fn<reprs> deref_of(std::vector<def> defs) {
  return mp::make_deref<reprs>({{false, std::move(defs)}});
}

// Keeps the location in the text, which the cycle tests rely on. The prefix tells a misuse of the
// mapping functions from an error in the user's schema; an exception of another type escapes and
// fails the test.
std::string failure_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const ormel::Failure& e) {
    return e.what();
  } catch (const std::invalid_argument& e) {
    return std::string("invalid_argument: ") + e.what();
  }
  return "no failure";
}

TEST(Mapping, SubstKeepsScalarsAndReplacesVariables) {
  const auto s = string();
  EXPECT_EQ(mp::subst<reprs>({}, s), s);

  // The replacement itself mentions 'a, the variable being replaced. Substituting again inside it
  // would give b(b('a)) and so on without end.
  const auto bound = name("b", {tvar("a")});
  const auto result = mp::subst<reprs>({{"a", bound}}, tuple({tvar("a"), integer()}));
  const auto& cells = std::get<mp::Tuple<reprs>>(result->base()).cells;
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0].value, bound);  // taken as bound, its own 'a left in place
  EXPECT_EQ(cells[0].ocaml_repr, 3);
  EXPECT_EQ(std::get<mp::Tuple<reprs>>(result->base()).target_repr, 6);

  // A variable that the bindings lack is an error, not something left in place.
  EXPECT_EQ(failure_of([] { mp::subst<reprs>({}, tvar("x")); }),
            "invalid_argument: Mapping.subst_var: 'x");
}

TEST(Mapping, DerefFollowsAliasesAndSubstitutesArguments) {
  const auto deref = deref_of({
      definition("pair", {"x", "y"}, tuple({tvar("x"), tvar("y")})),
      definition("a", {}, name("b")),
      definition("b", {}, integer()),
      definition("w", {}, wrap(name("v"))),
      definition("v", {}, integer()),
      definition("bodiless", {}, nullptr),
      definition("alias_of_missing", {}, name("nowhere")),
      definition("alias_of_bodiless", {}, name("bodiless")),
  });
  // Arguments are bound by position: x becomes int and y string, so the body ('x, 'y) comes back
  // as (int, string).
  const auto pair = deref(name("pair", {integer(), string()}));
  const auto& cells = std::get<mp::Tuple<reprs>>(pair->base()).cells;
  EXPECT_TRUE(std::holds_alternative<mp::Int<reprs>>(cells[0].value->base()));
  EXPECT_TRUE(std::holds_alternative<mp::String<reprs>>(cells[1].value->base()));

  EXPECT_TRUE(std::holds_alternative<mp::Int<reprs>>(deref(name("a"))->base()));
  // Two steps are needed here: w resolves to a wrap node, and the name v inside it must be
  // resolved in turn to reach the int.
  EXPECT_TRUE(std::holds_alternative<mp::Int<reprs>>(mp::unwrap(deref, name("w"))->base()));
  // A name that cannot be resolved is handed back as it came, so callers must be ready to get a
  // name from deref.
  for (const auto* n : {"unknown", "bodiless"}) {
    const auto x = name(n);
    EXPECT_EQ(deref(x), x) << n;
  }
  // A chain stops at the first name without a definition that has a body.
  for (const auto& [alias, target] : {std::pair{"alias_of_missing", "nowhere"},
                                      std::pair{"alias_of_bodiless", "bodiless"}}) {
    EXPECT_EQ(std::get<mp::Name<reprs>>(deref(name(alias))->base()).name, target) << alias;
  }
  const auto s = string();
  EXPECT_EQ(deref(s), s);
  // Two parameters but one argument: the mismatch is raised as a misuse, without a location.
  EXPECT_EQ(failure_of([&] { deref(name("pair", {integer()})); }),
            "invalid_argument: Mapping.apply");
}

TEST(Mapping, AliasCyclesFailAtTheClosingReference) {
  // From a at 1 the chain goes to b at 10, then to a at 20, which is already on the path. The
  // error points at 20, where the cycle closes, not at the reference that the caller passed in.
  const auto deref =
      deref_of({definition("a", {}, name("b", {}, 10)), definition("b", {}, name("a", {}, 20)),
                definition("self", {}, name("self", {}, 30))});
  EXPECT_EQ(failure_of([&] { deref(name("a", {}, 1)); }),
            "File \"s.ormel\", line 1, characters 20-21:\nCyclic type definition");
  EXPECT_EQ(failure_of([&] { deref(name("self", {}, 1)); }),
            "File \"s.ormel\", line 1, characters 30-31:\nCyclic type definition");
}

// Each definition passes its parameter on to the next; the arguments meet the body at the end.
TEST(Mapping, LongAliasChainsPassArgumentsDown) {
  // Long enough that a call nested once per alias could exhaust the stack.
  const int n = 100000;
  std::vector<def> defs;
  for (int i = 0; i < n; ++i)
    defs.push_back(definition("d" + std::to_string(i), {"x"},
                              name("d" + std::to_string(i + 1), {tvar("x")})));
  // The last parameter is called y where the others are x, so the string must arrive by position:
  // d0(string), d1(string), and so on down to (string, int).
  defs.push_back(definition("d" + std::to_string(n), {"y"}, tuple({tvar("y"), integer()})));
  const auto result = deref_of(std::move(defs))(name("d0", {string()}));
  const auto& cells = std::get<mp::Tuple<reprs>>(result->base()).cells;
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<mp::String<reprs>>(cells[0].value->base()));
  EXPECT_TRUE(std::holds_alternative<mp::Int<reprs>>(cells[1].value->base()));
}

TEST(Mapping, AsAbstract) {
  const auto body = [](const std::string& schema) {
    // The expression is returned by value because the loaded module is a temporary that ends with
    // this statement.
    return ormel::util::load_string(schema).first.body.front().def.expr;
  };
  const auto e = body("type t = abstract <json repr=\"x\">\n");
  // The result pairs the location of the name with its annotations; both are checked below.
  const auto found = mp::as_abstract(*e);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->second.front().name, "json");
  EXPECT_EQ(found->first, std::get<ormel::ast::Name>(*e).inst_loc());
  EXPECT_FALSE(mp::as_abstract(*body("type t = int\n")));
  EXPECT_FALSE(mp::is_abstract(*body("type t = int list\n")));
}

}  // namespace
