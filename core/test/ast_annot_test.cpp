#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ormel/ast.h"

namespace {

using namespace ormel::ast;

loc at(int line) {
  const position p{"a.ormel", line, 0, 0};
  return {p, p};
}

// Field j of section i; long enough texts that names and values are shared, not inline.
annot_field field_of(std::size_t i, std::size_t j) {
  const std::string name = "field_" + std::to_string(i) + "_" + std::to_string(j);
  if (j % 2 == 1) return {name, at(static_cast<int>(j)), std::nullopt};
  return {name, at(static_cast<int>(j)), "value of " + name};
}

// Sections named section_<i>, holding the given numbers of fields.
std::vector<annot_section> sections_of(const std::vector<std::size_t>& shape) {
  std::vector<annot_section> sections;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    std::vector<annot_field> fields;
    for (std::size_t j = 0; j < shape[i]; ++j) fields.push_back(field_of(i, j));
    sections.push_back({"section_" + std::to_string(i), at(static_cast<int>(i)), fields});
  }
  return sections;
}

annot build(annot_builder& b, const std::vector<std::size_t>& shape) {
  for (std::size_t i = 0; i < shape.size(); ++i) {
    for (std::size_t j = 0; j < shape[i]; ++j) b.add_field(field_of(i, j));
    b.add_section("section_" + std::to_string(i), at(static_cast<int>(i)));
  }
  return b.build();
}

// The builder, the vector and a copy of each section all give the same annotation, whatever
// its shape; one builder serves every shape in turn.
TEST(AnnotStorage, EveryWayOfBuildingGivesEachSectionItsFields) {
  std::vector<std::size_t> many;
  for (std::size_t i = 0; i < 100; ++i) many.push_back(i % 4);
  const std::vector<std::vector<std::size_t>> shapes = {{},           {0},  {1},    {3},
                                                        {0, 2, 0, 1}, many, {2, 0}, {}};
  annot_builder builder;
  for (const auto& shape : shapes) {
    const std::vector<annot_section> expected = sections_of(shape);
    const annot built = build(builder, shape);
    EXPECT_EQ(built.size(), shape.size());
    EXPECT_EQ(built, expected);
    EXPECT_EQ(annot(expected), expected);
    EXPECT_EQ(annot(built.to_vector()), built);
    for (std::size_t i = 0; i < shape.size(); ++i) {
      ASSERT_EQ(built[i].fields.size(), shape[i]);
      for (std::size_t j = 0; j < shape[i]; ++j) EXPECT_EQ(built[i].fields[j], field_of(i, j));
    }
  }
}

TEST(AnnotStorage, EmptyAnnotationsAndSectionsHoldNothing) {
  const annot none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.begin(), none.end());
  EXPECT_EQ(none.data(), nullptr);
  EXPECT_EQ(annot(std::vector<annot_section>{}).data(), nullptr);
  EXPECT_EQ(none, annot{});

  const annot bare = {{"bare", at(1), {}}};
  const annot_fields copied = bare.front().fields;
  EXPECT_TRUE(copied.empty());
  EXPECT_EQ(copied.begin(), copied.end());
  EXPECT_NE(bare, none);
}

// Copies share the block; a section or its fields taken out keep it after the annotation goes.
TEST(AnnotStorage, CopiesShareTheBlockAndKeepIt) {
  annot_section section;
  annot_fields fields;
  annot_fields moved;
  {
    annot_builder builder;
    const annot a = build(builder, {2, 3});
    const annot copy = a;
    EXPECT_EQ(copy.data(), a.data());
    EXPECT_EQ(copy[1].fields.data(), a[1].fields.data());
    section = a[1];
    EXPECT_EQ(section.fields.data(), a[1].fields.data());
    fields = a[0].fields;
    annot_fields taken = a[1].fields;
    moved = std::move(taken);
    fields = moved;  // lets go of the first hold it had
    fields = a[0].fields;
  }
  EXPECT_EQ(section, sections_of({2, 3})[1]);
  EXPECT_EQ(fields, sections_of({2, 3})[0].fields);
  EXPECT_EQ(moved, sections_of({2, 3})[1].fields);
  EXPECT_EQ(moved.data(), section.fields.data());
}

}  // namespace
