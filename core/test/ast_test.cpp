/*
 * Checks the syntax tree's basic operations: location texts, errors, annotation mapping, visiting,
 * folding, type-name queries and the storage of names and arrays. Most traversal tests share
 * `sample_module`, whose nodes have distinct annotation names and mostly distinct lines, so that a
 * recorded list of names or lines shows the exact order of a walk. The orders differ between
 * mapping, visiting and folding, and code that gathers results in sequence depends on them. The
 * storage tests at the end check that copies stay whole once their source is gone and that short
 * texts keep all their bytes.
 */
#include "ormel/ast.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ormel::ast;

// `bol` is the offset where the line begins and `cnum` the offset of the position, so a column is
// cnum - bol.
position pos(std::int32_t lnum, std::int32_t bol, std::int32_t cnum, std::string f = "f.ormel") {
  return position{std::move(f), lnum, bol, cnum};
}

// Locations that tell nodes apart: line n.
loc at(std::int32_t n) { return {pos(n, 0, 0), pos(n, 0, 1)}; }

// The section has no fields; its name alone serves as the mark that tests look for.
annot sec(const std::string& name) { return {annot_section{name, at(0), {}}}; }

// The expression and the type instance inside it get different lines, 1 and 2, so a test can tell
// which of the two locations changed.
type_ptr name(const std::string& n, std::vector<type_ptr> args = {}, annot a = {}) {
  return make_type(Name{at(1), type_inst{at(2), n, std::move(args)}, std::move(a)});
}
type_ptr tvar(const std::string& v) { return make_type(Tvar{at(3), v}); }

// A module touching every kind of annotated node; each annotation is a section named
// after its place.
full_module sample_module() {
  // The field and its type are marked separately, whereas the inherit clause has no annotation of
  // its own and only the type it names is marked.
  const type_ptr record = make_type(Record{
      at(4),
      {Field{at(5), "f", field_kind::Required, sec("field"), name("int", {}, sec("field_type"))},
       Inherit{at(6), name("base", {}, sec("record_inherit"))}},
      sec("record")});
  const type_ptr sum = make_type(
      Sum{at(7),
          {Variant{at(8), "A", sec("variant"), make_type(List{at(9), tvar("a"), sec("payload")})},
           Inherit{at(10), name("other", {}, sec("sum_inherit"))}},
          sec("sum")});
  // The tuple holds the record and the sum, so one definition reaches all the node kinds. Its
  // cells are marked apart from the types inside them.
  const type_ptr tuple = make_type(Tuple{
      at(11), {cell{at(12), record, sec("cell1")}, cell{at(13), sum, sec("cell2")}}, sec("tuple")});
  // The body of "u" is left without an annotation, which appears as "-" in the recorded orders.
  return full_module{module_head{at(14), sec("head")},
                     {module_item{type_def{at(15), "t", {"a"}, sec("def_t"), tuple}},
                      module_item{type_def{at(16), "u", {}, sec("def_u"), name("t")}}}};
}

TEST(Ast, StringOfLocCountsBothColumnsFromTheStartLine) {
  // In the second case the end lies on a later line, yet its column is counted from the start
  // line: 45 - 10 = 35, not 45 - 40 = 5. In the last case the byte 0xc3 is written as the decimal
  // escape \195.
  const struct {
    loc l;
    std::string text;
  } cases[] = {
      {{pos(3, 20, 24), pos(3, 20, 30)}, R"(File "f.ormel", line 3, characters 4-10)"},
      {{pos(2, 10, 12), pos(4, 40, 45)}, R"(File "f.ormel", line 2, characters 2-35)"},
      {dummy_loc, R"(File "", line 0, characters -1--1)"},
      {{pos(1, 0, 0, "a\"b\\\t\xc3"), pos(1, 0, 0)},
       R"(File "a\"b\\\t\195", line 1, characters 0-0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(string_of_loc(c.l), c.text);
}

// Positions compare file names by their text, whether or not they share one copy of it; a copy
// keeps the name after the position it came from is gone.
TEST(Ast, FileNamesCompareByText) {
  // `p` and `q` are made from one file name object and `r` from a separate one with equal text;
  // all three must compare equal.
  const file_name shared("a.ormel");
  const position p{shared, 1, 0, 0};
  const position q{shared, 1, 0, 0};
  const position r{"a.ormel", 1, 0, 0};
  const position s{"b.ormel", 1, 0, 0};
  EXPECT_EQ(p, q);
  EXPECT_EQ(p, r);
  EXPECT_NE(p, s);
  EXPECT_EQ(position{}, position{""});
  EXPECT_EQ(p.pos_fname, "a.ormel");
  EXPECT_EQ(position{}.pos_fname.str(), "");
  auto first = std::make_unique<position>(position{std::string(40, 'x'), 1, 0, 0});
  const loc kept{*first, *first};
  // Destroys the position the location was made from, so the check below reads a name that must
  // have been kept independently.
  first.reset();
  EXPECT_EQ(kept.fname, std::string(40, 'x'));
}

TEST(Ast, ErrorTexts) {
  // Runs the callable and returns the text of the Ormel_error it throws. The fallback text makes a
  // missing throw show up as a mismatch.
  const auto message = [](auto raise) {
    try {
      raise();
    } catch (const Ormel_error& e) {
      return std::string(e.what());
    }
    return std::string("no failure");
  };
  EXPECT_EQ(message([] { error("bare"); }), "bare");
  // An empty message still leaves the colon and line break after the location.
  EXPECT_EQ(message([] { error_at(dummy_loc, ""); }), "File \"\", line 0, characters -1--1:\n");
  EXPECT_EQ(message([] { error_at(at(2), "oops"); }),
            "File \"f.ormel\", line 2, characters 0-1:\noops");
}

TEST(Ast, AccessorsAndLocationSetter) {
  const type_ptr n = name("pair", {tvar("a")}, sec("x"));
  const type_ptr moved = set_type_expr_loc(at(9), *n);
  EXPECT_EQ(loc_of_type_expr(*moved), at(9));
  EXPECT_EQ(std::get<Name>(*moved).inst_loc(), at(2));  // the inner location stays
  // Also where it was the node's own location before the move.
  const type_ptr plain = make_type(Name{at(5), type_inst{at(5), "t", {}}, {}});
  EXPECT_EQ(std::get<Name>(*plain).inst_loc(), at(5));
  EXPECT_EQ(std::get<Name>(*set_type_expr_loc(at(9), *plain)).inst_loc(), at(5));
  EXPECT_EQ(annot_of_type_expr(*moved), sec("x"));

  const type_ptr v = set_type_expr_loc(at(9), *tvar("a"));
  EXPECT_EQ(std::get<Tvar>(*v).name, "a");
  EXPECT_EQ(loc_of_type_expr(*v), at(9));
  // A type variable carries no annotation, so the accessor gives an empty one instead of failing.
  EXPECT_TRUE(annot_of_type_expr(*v).empty());

  // The inherited type `n` is annotated with "x", but that belongs to the type and is not reported
  // for the inherit clause.
  EXPECT_TRUE(annot_of_variant(Inherit{at(1), n}).empty());
  EXPECT_TRUE(annot_of_field(Inherit{at(1), n}).empty());
}

TEST(Ast, MapAnnotTouchesOnlyTheNodeItself) {
  int calls = 0;
  const annot_map f = [&calls](const annot&) {
    ++calls;
    return sec("new");
  };
  const type_ptr v = tvar("a");
  // A variable has nothing to map, so the very same pointer comes back and the function is not
  // called.
  EXPECT_EQ(map_annot(f, v), v);
  EXPECT_EQ(calls, 0);

  const type_ptr n = map_annot(f, name("pair", {name("x", {}, sec("arg"))}, sec("old")));
  EXPECT_EQ(annot_of_type_expr(*n), sec("new"));
  // The argument keeps its old annotation: this mapping does not descend.
  EXPECT_EQ(annot_of_type_expr(*std::get<Name>(*n).inst.args[0]), sec("arg"));
}

TEST(Ast, MapAllAnnotOrder) {
  std::vector<std::string> seen;
  const full_module m = map_all_annot(
      [&seen](const annot& a) {
        // Records the old name and returns it with a quote added, so the result also proves that
        // the new annotations were stored.
        const std::string place = a.empty() ? "-" : a[0].name.str();
        seen.push_back(place);
        return sec(place + "'");
      },
      sample_module());
  // Type expressions and cells come before what they contain, but a field, a variant and a
  // definition come after their type: "field_type" precedes "field", and "payload" precedes
  // "variant". The module head is last. A function with side effects, such as one handing out
  // numbers, sees this order.
  const std::vector<std::string> expected = {
      "tuple",   "cell1",   "record",      "field_type", "field", "record_inherit", "cell2", "sum",
      "payload", "variant", "sum_inherit", "def_t",      "-",     "def_u",          "head"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(m.head.annot, sec("head'"));
  EXPECT_EQ(m.body[1].def.annot, sec("def_u'"));
  EXPECT_EQ(m.body[0].def.param, type_param{"a"});
}

// Which type expressions a visit meets, by their location line.
std::vector<std::int64_t> visited_lines(bool descend_first, bool descend) {
  std::vector<std::int64_t> seen;
  visit_handlers h;
  // The handler decides whether and when the walk goes on: calling `cont` enters the children, and
  // leaving it out skips them.
  h.type_expr = [&](const visit_cont<type_expr>& cont, const type_expr& e) {
    if (descend && descend_first) cont(e);
    seen.push_back(loc_of_type_expr(e).lnum);
    if (descend && !descend_first) cont(e);
  };
  const full_module m = sample_module();
  visit(h)(&m);
  return seen;
}

TEST(Ast, VisitHandlersChooseTheOrder) {
  EXPECT_EQ(visited_lines(false, false), (std::vector<std::int64_t>{11, 1}));
  // Parents first: tuple 11, record 4 with its two names, sum 7, list 9 with variable 3, the
  // inherited name, and finally the body of the second definition.
  EXPECT_EQ(visited_lines(false, true), (std::vector<std::int64_t>{11, 4, 1, 1, 7, 9, 3, 1, 1}));
  // The same nine nodes with children first, so the tuple comes after everything inside it.
  EXPECT_EQ(visited_lines(true, true), (std::vector<std::int64_t>{1, 1, 4, 3, 9, 1, 7, 11, 1}));
}

TEST(Ast, VisitGoesOnInTheNodeTheHandlerChooses) {
  const full_module m = sample_module();
  const type_def other{at(20), "o", {}, {}, name("replacement")};
  std::vector<std::string> names;
  visit_handlers h;
  // Passes on a different definition from the one received. The sample has two definitions, so the
  // replacement is walked twice and the names inside the originals are never met.
  h.type_def = [&other](const visit_cont<type_def>& cont, const type_def&) { cont(other); };
  h.type_expr = [&names](const visit_cont<type_expr>& cont, const type_expr& e) {
    if (const auto* n = std::get_if<Name>(&e)) names.push_back(n->inst.name.str());
    cont(e);
  };
  visit(h)(&m);
  EXPECT_EQ(names, (std::vector<std::string>{"replacement", "replacement"}));
}

TEST(Ast, VisitWithoutHandlersWalksEverything) {
  const full_module m = sample_module();
  // With no handlers set the walk must still run to the end; there is no result to compare.
  visit({})(&m);
  int heads = 0;
  visit_handlers h;
  h.module_head = [&heads](const visit_cont<module_head>& cont, const module_head& x) {
    ++heads;
    cont(x);
  };
  visit(h)(&m);
  // A head can be visited on its own and reaches the same handler, which makes the second of the
  // two calls counted.
  visit(h)(&m.head);
  EXPECT_EQ(heads, 2);
}

TEST(Ast, FoldAnnotIsPreOrderOverEveryNode) {
  using trace = std::vector<std::string>;
  // Returns a generic function, because each slot passes a different node type. The accumulator is
  // taken by value and handed back, which is how the fold threads it through.
  const auto note = [](std::string kind) {
    return [kind](const auto&, const annot& a, trace acc) {
      acc.push_back(kind + ":" + (a.empty() ? "-" : a[0].name));
      return acc;
    };
  };
  // The cell slot stays unset, so cells add nothing to the trace although the walk passes through
  // them.
  fold_annot_fns<trace> fns;
  fns.module_head = note("head");
  fns.type_def = note("def");
  fns.type_expr = note("expr");
  fns.variant = note("variant");
  fns.field = note("field");
  const full_module m = sample_module();
  // Inherit clauses go through the field and variant functions too, with an empty annotation:
  // hence "field:-" and "variant:-" just before the inherited types. The other "-" entries are the
  // type variable and the body of "u".
  const trace expected = {"head:head",   "def:def_t",        "expr:tuple",   "expr:record",
                          "field:field", "expr:field_type",  "field:-",      "expr:record_inherit",
                          "expr:sum",    "variant:variant",  "expr:payload", "expr:-",
                          "variant:-",   "expr:sum_inherit", "def:def_u",    "expr:-"};
  EXPECT_EQ(fold_annot(fns, &m, trace{}), expected);

  // With only the cell function set, the count is the number of cells in the sample, two.
  fold_annot_fns<int> cells;
  cells.cell = [](const cell&, const annot&, int n) { return n + 1; };
  EXPECT_EQ(fold_annot(cells, &m, 0), 2);
}

TEST(Ast, FoldVisitsChildrenRightToLeft) {
  using trace = std::vector<std::string>;
  // Appends to the accumulator, so the trace is the order in which the fold calls the function.
  const std::function<trace(const type_expr&, trace)> note = [](const type_expr& e, trace acc) {
    const auto* n = std::get_if<Name>(&e);
    acc.push_back(n ? n->inst.name.str() : "node");
    return acc;
  };
  const type_ptr tuple = make_type(
      Tuple{at(1),
            {cell{at(1), name("a"), {}}, cell{at(1), name("b"), {}}, cell{at(1), name("c"), {}}},
            {}});
  // The parent comes first, then its children from last to first. An accumulator built by
  // appending therefore ends up reversed against the source order.
  EXPECT_EQ(fold(note, *tuple, trace{}), (trace{"node", "c", "b", "a"}));
  EXPECT_EQ(fold(note, *name("pair", {name("x"), name("y")}), trace{}), (trace{"pair", "y", "x"}));
}

TEST(Ast, Queries) {
  const type_ptr pair = name("pair", {name("foo"), name("bar"), name("foo")});
  // The second argument lists names to leave out. The result is sorted and free of duplicates:
  // "foo" occurs twice but appears once, and the outer "pair" is included.
  EXPECT_EQ(extract_type_names(*pair, {"bar"}), (std::vector<std::string>{"foo", "pair"}));
  // A type variable is not a type name, so it contributes nothing.
  EXPECT_EQ(extract_type_names(*tvar("a")), std::vector<std::string>{});
  // Bytes above 127 sort after ASCII.
  EXPECT_EQ(extract_type_names(*name("z", {name("\xc3"), name("a")})),
            (std::vector<std::string>{"a", "z", "\xc3"}));

  // The variable lies two levels down, inside a list in a record field, so the query has to
  // descend to find it.
  const type_ptr record = make_type(
      Record{at(1),
             {Field{at(1), "f", field_kind::Required, {}, make_type(List{at(1), tvar("a"), {}})}},
             {}});
  EXPECT_TRUE(is_parametrized(*tvar("a")));
  EXPECT_TRUE(is_parametrized(*record));
  EXPECT_FALSE(is_parametrized(*name("int")));

  EXPECT_TRUE(is_required(field_kind::Required));
  EXPECT_FALSE(is_required(field_kind::Optional));
  // A field with a default may be left out, so it counts as not required, just like an optional
  // one.
  EXPECT_FALSE(is_required(field_kind::With_default));
}

// The variables are kept joined in one name, inline up to 7 bytes and shared beyond.
TEST(Ast, TypeParamKeepsItsVariablesInOrder) {
  // The lists ending in "d" and "d1" differ by a single byte, and both the short and the longer
  // form must behave alike.
  const std::vector<std::vector<std::string>> lists = {{},
                                                       {"a"},
                                                       {"a", "b"},
                                                       {"a", "b", "c", "d"},
                                                       {"a", "b", "c", "d1"},
                                                       {"key", "value"},
                                                       {"a'", "_b", "c_2"}};
  for (const auto& vars : lists) {
    SCOPED_TRACE(testing::PrintToString(vars));
    // Appending one variable at a time and constructing from a range must give equal values,
    // including for the empty list.
    type_param pushed;
    for (const auto& v : vars) pushed.push_back(v);
    const type_param ranged(vars.begin(), vars.end());
    EXPECT_EQ(pushed, ranged);
    EXPECT_EQ(pushed.to_vector(), vars);
    EXPECT_EQ(pushed.size(), vars.size());
    EXPECT_EQ(pushed.empty(), vars.empty());
    for (std::size_t i = 0; i < vars.size(); ++i) EXPECT_EQ(pushed[i], vars[i]);
    // The index equal to the size is the first one out of range, and for the empty list that is
    // index 0.
    EXPECT_THROW((void)pushed.at(vars.size()), std::out_of_range);
  }
  // The boundaries between variables are part of the value: two variables "a" and "b" are not one
  // variable "ab".
  EXPECT_NE((type_param{"a", "b"}), (type_param{"ab"}));
  EXPECT_NE((type_param{"a"}), (type_param{}));
}

// Names, arguments and annotations are shared by their copies and stay whole after the original
// goes, however many items an array holds.
TEST(Ast, SharedArraysOutliveTheOriginal) {
  // Declared outside the inner block, so that these outlive the nodes and temporaries they are
  // made from.
  type_ptr kept;
  std::vector<type_ptr> copies;
  // All 20000 entries point to the same variable node; only the length of the array matters here.
  const std::vector<type_ptr> many(20000, tvar("x"));
  {
    const type_ptr built = name("pair", {tvar("a"), tvar("b")}, sec("json"));
    const Name& n = std::get<Name>(*built);
    // Copies the node's contents into a new node. When the block ends `built` is released, and the
    // copy must keep the name, arguments and annotation by itself.
    kept = make_type(Name(n));
    copies.push_back(make_type(Name{at(1), type_inst{at(2), "big", many}, {}}));
  }
  const Name& n = std::get<Name>(*kept);
  EXPECT_EQ(n.inst.name, "pair");
  EXPECT_EQ(n.inst.args.size(), 2U);
  EXPECT_EQ(std::get<Tvar>(*n.inst.args.at(1)).name, "b");
  // Two arguments give the valid indexes 0 and 1, so 2 must throw.
  EXPECT_THROW((void)n.inst.args.at(2), std::out_of_range);
  EXPECT_EQ(n.annot, sec("json"));
  const auto& big = std::get<Name>(*copies.front()).inst.args;
  EXPECT_EQ(big, many);
  EXPECT_EQ("Undefined type " + n.inst.name, "Undefined type pair");
  EXPECT_TRUE(ident() == "" && ident("").empty());
}

// A short name is copied in pieces that depend on its length: each length around the inline
// limit must keep every byte, the first and the last above all, and nothing from beyond the text.
TEST(Ast, IdentKeepsEveryLengthOfShortName) {
  const std::string text = "abcdefghij";
  // Runs from the empty name to 9 bytes, which crosses the inline limit of 7.
  for (std::size_t n = 0; n <= 9; ++n) {
    // The view ends in the middle of a longer text and has no terminator, so reading past its
    // length would bring in the next letter and break the comparison.
    const std::string_view want(text.data(), n);
    const ident id(want);
    const ident copy(id);
    EXPECT_EQ(id.view(), want) << n;
    EXPECT_EQ(copy.size(), n);
    if (n > 0) {
      // The other name differs in the last byte only, and "z" is not among the letters used, so
      // equality here would mean that the last byte was lost. Length 0 has no last byte to change.
      EXPECT_NE(id, ident(std::string(want.substr(0, n - 1)) + "z")) << n;
    }
  }
}

}  // namespace
