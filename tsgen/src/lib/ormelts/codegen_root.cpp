// Bodies of the reader and writer of a definition: records field by field, sums by a switch
// over their cases, anything else by one call of its reader or writer expression.
#include <fmt/format.h>

#include <unordered_map>

#include "ormel/json.h"
#include "ormelts/codegen.h"

namespace ormelts::codegen {

using indent::Block;
using indent::Inline;
using indent::Line;

namespace {

// An empty or blank text would leave the default argument out and the module would not parse.
std::string default_text(const ast::Field& f) {
  auto text = get_ts_default(*f.type, f.annot);
  if (!text || text->find_first_not_of(" \t\r\n") == std::string::npos)
    ast::error_at(f.loc, "a default field value must be specified with <ts default=\"...\">");
  return *text;
}

// x_: _ormel_read_required_field('Point', 'x', _ormel_read_float, _ormel_member(x, 'x'), x),
Line read_field(const env& e, ormel::unique_name::t& translator, const std::string& type,
                const ast::Field& f) {
  const auto ts_name = member_name(translator, f);
  const auto json = single_esc(json_member_name(f));
  const auto value_type = unwrap_field_type(f.loc, f.name, f.kind, f.type);
  const auto reader = json_reader(e, *value_type);
  switch (f.kind) {
    case ast::field_kind::Required:
      return {fmt::format("{}: _ormel_read_required_field('{}', '{}', {}, _ormel_member(x, '{}'), "
                          "x),",
                          ts_name, single_esc(type), json, reader, json)};
    case ast::field_kind::Optional:
      return {fmt::format("{}: _ormel_read_optional_field({}, _ormel_member(x, '{}'), x),", ts_name,
                          reader, json)};
    case ast::field_kind::With_default:
      break;
  }
  return {fmt::format("{}: _ormel_read_field_with_default({}, {}, _ormel_member(x, '{}'), x),",
                      ts_name, reader, default_text(f), json)};
}

// 'x': _ormel_write_required_field('Point', 'x', _ormel_write_float, _ormel_member(x, 'x_'), x),
Line write_field(const env& e, ormel::unique_name::t& translator, const std::string& type,
                 const ast::Field& f) {
  const auto ts_name = member_name(translator, f);
  const auto json = "'" + single_esc(json_member_name(f)) + "'";
  const auto value_type = unwrap_field_type(f.loc, f.name, f.kind, f.type);
  const auto writer = json_writer(e, *value_type);
  switch (f.kind) {
    case ast::field_kind::Required:
      return {fmt::format("{}: _ormel_write_required_field('{}', '{}', {}, _ormel_member(x, '{}'), "
                          "x),",
                          json, single_esc(type), single_esc(f.name), writer, ts_name)};
    case ast::field_kind::Optional:
      return {fmt::format("{}: _ormel_write_optional_field({}, _ormel_member(x, '{}'), x),", json,
                          writer, ts_name)};
    case ast::field_kind::With_default:
      break;
  }
  return {fmt::format("{}: _ormel_write_field_with_default({}, {}, _ormel_member(x, '{}'), x),",
                      json, writer, default_text(f), ts_name)};
}

// The writer's object literal would name one member twice, which TypeScript refuses.
void refuse_shared_json_names(const std::vector<std::reference_wrapper<const ast::Field>>& fields) {
  std::unordered_map<std::string, std::string> field_of;
  for (const ast::Field& f : fields) {
    const auto [first, fresh] = field_of.emplace(json_member_name(f), f.name);
    if (!fresh)
      ast::error_at(f.loc, fmt::format("fields {} and {} have the same JSON name {}", first->second,
                                       f.name, first->first));
  }
}

// `check` refuses what is no object (null, an array, a string) before any member is looked up.
template <typename Make_line>
std::vector<indent::t> record_body(const ast::Record& record, std::string check,
                                   Make_line make_line) {
  const auto fields = record_fields(record.fields);
  refuse_shared_json_names(fields);
  std::vector<indent::t> lines;
  lines.reserve(fields.size());
  for (const ast::Field& f : fields) lines.push_back(make_line(f));
  // Moved in one by one: a braced list would copy every line.
  std::vector<indent::t> body;
  body.push_back(Line{std::move(check)});
  body.push_back(Line{"return {"});
  body.push_back(Block{std::move(lines)});
  body.push_back(Line{"};"});
  return body;
}

// Rejects the value; built afresh for each switch.
indent::t fallback(const std::string& type) {
  return Block{{Line{"default:"},
                Block{{Line{fmt::format("_ormel_bad_json('{}', x, context)", single_esc(type))},
                       Line{"throw new Error('impossible')"}}}}};
}

std::vector<indent::t> sum_reader(const env& e, const std::string& type, const ast::Sum& sum) {
  std::vector<indent::t> bare, with_payload;
  for (const ast::Variant& c : flatten_variants(sum.variants)) {
    auto& cases = c.payload ? with_payload : bare;
    for (auto& node : read_case(e, c)) cases.push_back(std::move(node));
  }
  const bool has_bare = !bare.empty();
  const bool has_payload = !with_payload.empty();
  std::vector<indent::t> strings{Line{"switch (x) {"}, Block{std::move(bare)}, fallback(type),
                                 Line{"}"}};
  std::vector<indent::t> arrays{Line{"_ormel_check_json_tuple(2, x, context)"},
                                Line{"switch (x[0]) {"}, Block{std::move(with_payload)},
                                fallback(type), Line{"}"}};
  if (!has_payload) return strings;
  if (!has_bare) return arrays;
  return {Line{"if (typeof x === 'string') {"},
          Block{std::move(strings)},
          Line{"}"},
          Line{"else {"},
          Block{std::move(arrays)},
          Line{"}"}};
}

// A kind that the sum does not have is refused rather than written as nothing.
std::vector<indent::t> sum_writer(const env& e, const std::string& type, const ast::Sum& sum) {
  std::vector<indent::t> cases;
  for (const ast::Variant& c : flatten_variants(sum.variants)) cases.push_back(write_case(e, c));
  cases.push_back(
      Inline{{Line{"default:"},
              Block{{Line{fmt::format("_ormel_bad_ts('{}', x, context)", single_esc(type))},
                     Line{"throw new Error('impossible')"}}}}});
  // x?.kind: null, too, is refused by the default case rather than by the platform.
  return {Line{"switch (x?.kind) {"}, Block{std::move(cases)}, Line{"}"}};
}

}  // namespace

std::vector<indent::t> read_case(const env& e, const ast::Variant& c) {
  const auto kind = single_esc(c.name);
  const Line label{"case '" + single_esc(ormel::json::get_json_cons(c.name, c.annot)) + "':"};
  if (!c.payload) return {label, Block{{Line{"return { kind: '" + kind + "' }"}}}};
  return {label, Block{{Line{fmt::format("return {{ kind: '{}', value: {}(x[1], x) }}", kind,
                                         json_reader(e, *c.payload))}}}};
}

indent::t write_case(const env& e, const ast::Variant& c) {
  const Line label{"case '" + single_esc(c.name) + "':"};
  const auto json = single_esc(ormel::json::get_json_cons(c.name, c.annot));
  if (!c.payload) return Inline{{label, Block{{Line{"return '" + json + "'"}}}}};
  return Inline{{label, Block{{Line{fmt::format("return ['{}', {}(x.value, x)]", json,
                                                json_writer(e, *c.payload))}}}}};
}

std::vector<indent::t> read_root_expr(const env& e, ormel::unique_name::t& translator,
                                      const std::string& ts_type_name, const ast::type_expr& t) {
  if (const auto* record = std::get_if<ast::Record>(&t))
    return record_body(
        *record,
        fmt::format("_ormel_check_json_object('{}', x, context)", single_esc(ts_type_name)),
        [&](const ast::Field& f) { return read_field(e, translator, ts_type_name, f); });
  if (const auto* sum = std::get_if<ast::Sum>(&t)) return sum_reader(e, ts_type_name, *sum);
  return {Line{"return " + json_reader(e, t) + "(x, context);"}};
}

std::vector<indent::t> write_root_expr(const env& e, ormel::unique_name::t& translator,
                                       const std::string& ts_type_name, const ast::type_expr& t) {
  if (const auto* record = std::get_if<ast::Record>(&t))
    return record_body(
        *record,
        fmt::format("_ormel_check_ts_object('{}', x, context)", single_esc(ts_type_name)),
        [&](const ast::Field& f) { return write_field(e, translator, ts_type_name, f); });
  if (const auto* sum = std::get_if<ast::Sum>(&t)) return sum_writer(e, ts_type_name, *sum);
  return {Line{"return " + json_writer(e, t) + "(x, context);"}};
}

}  // namespace ormelts::codegen
