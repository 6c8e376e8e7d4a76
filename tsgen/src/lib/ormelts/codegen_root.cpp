// Bodies of the reader and writer of a definition: records field by field, sums by a switch
// over their cases, anything else by one call of its reader or writer expression.
#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "ormelts/codegen.h"

namespace ormelts::codegen {

using indent::Block;
using indent::Inline;
using indent::Line;
using indent::nodes;

namespace {

// The default value of a field with default, appended in place. An empty or blank text would
// leave the default argument out and the module would not parse.
struct default_of {
  const ast::Field& f;
  void operator()(std::string& out) const {
    const auto text = get_ts_default(*f.type, f.annot);
    if (!text || text->find_first_not_of(" \t\r\n") == std::string::npos)
      ast::error_at(f.loc, "a default field value must be specified with <ts default=\"...\">");
    out += *text;
  }
};

// Object.prototype's own properties, which a hardened environment freezes: assigning a member
// of one of these names would throw ("Cannot assign to read only property"), and assigning
// __proto__ would set the prototype. These members are defined instead, as a literal defines
// its members. (A field constructor is the member constructor_, but the list is the
// prototype's.)
bool inherits_member(std::string_view name) {
  static constexpr std::string_view names[] = {
      "constructor",      "hasOwnProperty",   "isPrototypeOf",    "propertyIsEnumerable",
      "toLocaleString",   "toString",         "valueOf",          "__proto__",
      "__defineGetter__", "__defineSetter__", "__lookupGetter__", "__lookupSetter__"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// The value of a field read from its member. A required member is read by the reader's own
// call, so that a record nested in it costs the stack no frame of a helper
// (_ormel_required_json_member only looks it up):
// _ormel_read_float(_ormel_required_json_member('Point', x, 'x'), x)
// `type` is the record's type name escaped. An optional member reads as undefined when absent.
struct read_value {
  const env& e;
  std::string_view type;
  const named_field& named;
  void operator()(std::string& out) const {
    const auto& f = named.field;
    const single_escaped json{named.json};
    const auto value_type = unwrap_field_type(f.loc, f.name, f.kind, f.type);
    const reader_of reader{e, *value_type};
    // Where null is a value of the field's type, only an absent member is absent or defaulted.
    if (!e.nulls) throw std::logic_error("ormelts: a record is read without the null rule");
    const bool own_null = e.nulls->can_be_null(*value_type);
    switch (f.kind) {
      case ast::field_kind::Required:
        return append(out, reader, "(_ormel_required_json_member('", type, "', x, '", json,
                      "'), x)");
      case ast::field_kind::Optional:
        if (own_null)
          return append(out, "_ormel_read_field_admitting_null(", reader,
                        ", undefined, _ormel_member(x, '", json, "'), x)");
        return append(out, "_ormel_read_optional_field(", reader, ", _ormel_member(x, '", json,
                      "'), x)");
      case ast::field_kind::With_default:
        break;
    }
    append(out, own_null ? "_ormel_read_field_admitting_null(" : "_ormel_read_field_with_default(",
           reader, ", ", default_of{f}, ", _ormel_member(x, '", json, "'), x)");
  }
};

// 'x': _ormel_write_float(_ormel_required_ts_member('Point', 'x', x, 'x_'), x),
// A member __proto__ has a computed key, which a literal defines as a member like any other.
Line write_field(const env& e, std::string_view type, const named_field& named) {
  const auto& [f, ts_name, json_name] = named;
  const single_escaped json{json_name};
  const std::string_view open = json_name == "__proto__" ? "['" : "'";
  const std::string_view close = json_name == "__proto__" ? "']: " : "': ";
  const auto value_type = unwrap_field_type(f.loc, f.name, f.kind, f.type);
  const writer_of writer{e, *value_type};
  switch (f.kind) {
    case ast::field_kind::Required:
      return {concat(open, json, close, writer, "(_ormel_required_ts_member('", type, "', '",
                     single_escaped{f.name}, "', x, '", ts_name, "'), x),")};
    case ast::field_kind::Optional:
      return {concat(open, json, close, "_ormel_write_optional_field(", writer,
                     ", _ormel_member(x, '", ts_name, "'), x),")};
    case ast::field_kind::With_default:
      break;
  }
  return {concat(open, json, close, "_ormel_write_field_with_default(", writer, ", ",
                 default_of{f}, ", _ormel_member(x, '", ts_name, "'), x),")};
}

// The JSON names first, as the writer's object literal would name one member twice, which
// TypeScript refuses; then the members.
std::vector<named_field> name_fields(ormel::unique_name::t& translator,
                                     const ast::shared_array<ast::field>& record) {
  const auto fields = record_fields(record);
  std::vector<named_field> named;
  named.reserve(fields.size());  // `seen` keeps views of the JSON names
  ormel::seen_names seen(fields.size());
  for (const ast::Field& f : fields) {
    const auto& json = named.emplace_back(f, std::string(), json_member_name(f)).json;
    if (const auto first = seen.add(json))
      ast::error_at(f.loc, fmt::format("fields {} and {} have the same JSON name {}",
                                       named[*first].field.name, f.name, json));
  }
  // The types pass has already refused the members that TypeScript cannot hold.
  for (auto& each : named) each.member = trans(translator, std::string(each.field.name));
  return named;
}

// The check refuses what is no object (null, an array, a string) before any member is looked up.
std::vector<indent::t> record_writer(const env& e, std::string_view type,
                                     const std::vector<named_field>& fields) {
  std::vector<indent::t> lines;
  lines.reserve(fields.size());
  for (const auto& f : fields) lines.push_back(write_field(e, type, f));
  return nodes(Line{concat("_ormel_check_ts_object('", type, "', x, context)")}, Line{"return {"},
               Block{std::move(lines)}, Line{"};"});
}

// The constructor's parameters, one per member in their order, typed as the members are:
//   m0: Point['x_'],
std::vector<indent::t> constructor_parameters(std::string_view ts_type_name,
                                              const std::vector<named_field>& fields) {
  std::vector<indent::t> lines;
  lines.reserve(fields.size() + 1);
  lines.push_back(Line{concat("this: ", ts_type_name, ",")});
  for (std::size_t i = 0; i < fields.size(); ++i)
    lines.push_back(Line{concat("m", i, ": ", ts_type_name, "['", fields[i].member, "'],")});
  return lines;
}

// The members in their order, an absent optional one left out, as its type `a?: T` says,
// rather than present and undefined:
//   this.x_ = m0
//   if (m1 !== undefined) this.y = m1
//   _ormel_define_member(this, 'toString', m2)
std::vector<indent::t> member_assignments(const std::vector<named_field>& fields) {
  std::vector<indent::t> lines;
  lines.reserve(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto& f = fields[i];
    const auto guard = f.field.kind == ast::field_kind::Optional
                           ? concat("if (m", i, " !== undefined) ")
                           : std::string();
    if (inherits_member(f.member))
      lines.push_back(
          Line{concat(guard, "_ormel_define_member(this, '", f.member, "', m", i, ")")});
    else
      lines.push_back(Line{concat(guard, "this.", f.member, " = m", i)});
  }
  return lines;
}

// The members' values, read in their order, as the arguments of the constructor.
std::vector<indent::t> member_values(const env& e, std::string_view type,
                                     const std::vector<named_field>& fields) {
  std::vector<indent::t> lines;
  lines.reserve(fields.size());
  for (const auto& f : fields) lines.push_back(Line{concat(read_value{e, type, f}, ",")});
  return lines;
}

// The default case, which rejects the value: `call` is the support function that says why,
// `type` the escaped type name.
std::vector<indent::t> default_case(std::string_view call, std::string_view type) {
  return nodes(Line{"default:"}, Block{nodes(Line{concat(call, "('", type, "', x, context)")},
                                             Line{"throw new Error('impossible')"})});
}

std::vector<indent::t> sum_reader(const env& e, std::string_view type, const ast::Sum& sum) {
  const auto cases = flatten_variants(sum.variants);
  const auto payloads = std::count_if(cases.begin(), cases.end(),
                                      [](const ast::Variant& c) { return c.payload != nullptr; });
  std::vector<indent::t> bare, with_payload;
  bare.reserve(2 * (cases.size() - payloads));  // a label and a block each
  with_payload.reserve(2 * payloads);
  for (const ast::Variant& c : cases) {
    auto& cases = c.payload ? with_payload : bare;
    for (auto& node : read_case(e, c)) cases.push_back(std::move(node));
  }
  const bool has_bare = !bare.empty();
  const bool has_payload = !with_payload.empty();
  auto strings = nodes(Line{"switch (x) {"}, Block{std::move(bare)},
                       Block{default_case("_ormel_bad_json", type)}, Line{"}"});
  auto arrays = nodes(Line{"_ormel_check_json_tuple(2, x, context)"}, Line{"switch (x[0]) {"},
                      Block{std::move(with_payload)}, Block{default_case("_ormel_bad_json", type)},
                      Line{"}"});
  if (!has_payload) return strings;
  if (!has_bare) return arrays;
  return nodes(Line{"if (typeof x === 'string') {"}, Block{std::move(strings)}, Line{"}"},
               Line{"else {"}, Block{std::move(arrays)}, Line{"}"});
}

// A kind that the sum does not have is refused rather than written as nothing.
std::vector<indent::t> sum_writer(const env& e, std::string_view type, const ast::Sum& sum) {
  const auto variants = flatten_variants(sum.variants);
  std::vector<indent::t> cases;
  cases.reserve(variants.size() + 1);
  for (const ast::Variant& c : variants) cases.push_back(write_case(e, c));
  cases.push_back(Inline{default_case("_ormel_bad_ts", type)});
  // x?.kind: null, too, is refused by the default case rather than by the platform.
  return nodes(Line{"switch (x?.kind) {"}, Block{std::move(cases)}, Line{"}"});
}

}  // namespace

std::vector<indent::t> read_case(const env& e, const ast::Variant& c) {
  const single_escaped kind{c.name};
  auto label = Line{concat("case '", single_escaped{json_case_name(c)}, "':")};
  if (!c.payload)
    return nodes(std::move(label), Block{nodes(Line{concat("return { kind: '", kind, "' }")})});
  return nodes(std::move(label),
               Block{nodes(Line{concat("return { kind: '", kind,
                                       "', value: ", reader_of{e, *c.payload}, "(x[1], x) }")})});
}

indent::t write_case(const env& e, const ast::Variant& c) {
  auto label = Line{concat("case '", single_escaped{c.name}, "':")};
  const auto json_name = json_case_name(c);
  const single_escaped json{json_name};
  if (!c.payload)
    return Inline{nodes(std::move(label), Block{nodes(Line{concat("return '", json, "'")})})};
  return Inline{nodes(std::move(label),
                      Block{nodes(Line{concat("return ['", json, "', ", writer_of{e, *c.payload},
                                              "(x.value, x)]")})})};
}

root_names name_root(ormel::unique_name::t& translator, const std::string& ts_type_name,
                     const ast::type_expr& t) {
  root_names names{single_esc(ts_type_name), {}, {}};
  if (const auto* record = std::get_if<ast::Record>(&t)) {
    names.fields = name_fields(translator, record->fields);
    // The prefix is reserved, the support library's names do not start with it and type
    // names are distinct: the name is no other's.
    names.constructor = concat("_ormel_record_", ts_type_name);
  }
  return names;
}

// const _ormel_record_Point = /*#__PURE__*/ _ormel_plain_constructor(function (
//   this: Point,
//   m0: Point['x_'],
//   ...
// ) {
//   ...the member assignments
// })
// V8 lays out the objects of a constructor from the assignments it makes, with room for all
// of them at once, and apart from the objects of literals and of JSON.parse, whose layouts
// slow a reader down once they are shared with its records: the records stay fast objects
// whatever the order of their optional members and whatever JSON the program has parsed.
// The reader reads the members before it calls the constructor, so that a level of a nested
// record costs the stack no frame of the constructor. The call is marked pure, as it is:
// bundlers then drop the constructor with a reader that nothing uses.
std::vector<indent::t> record_constructor(std::string_view ts_type_name,
                                          const root_names& names, const ast::type_expr& t) {
  if (!std::holds_alternative<ast::Record>(t)) return {};
  return nodes(Line{concat("const ", names.constructor,
                           " = /*#__PURE__*/ _ormel_plain_constructor(function (")},
               Block{constructor_parameters(ts_type_name, names.fields)}, Line{") {"},
               Block{member_assignments(names.fields)}, Line{"})"});
}

std::vector<indent::t> read_root_expr(const env& e, const root_names& names,
                                      const ast::type_expr& t) {
  const auto& type = names.type;
  if (std::holds_alternative<ast::Record>(t))
    return nodes(Line{concat("_ormel_check_json_object('", type, "', x, context)")},
                 Line{concat("return new ", names.constructor, "(")},
                 Block{member_values(e, type, names.fields)}, Line{")"});
  if (const auto* sum = std::get_if<ast::Sum>(&t)) return sum_reader(e, type, *sum);
  return nodes(Line{concat("return ", reader_of{e, t}, "(x, context);")});
}

std::vector<indent::t> write_root_expr(const env& e, const root_names& names,
                                       const ast::type_expr& t) {
  const auto& type = names.type;
  if (std::holds_alternative<ast::Record>(t)) return record_writer(e, type, names.fields);
  if (const auto* sum = std::get_if<ast::Sum>(&t)) return sum_writer(e, type, *sum);
  return nodes(Line{concat("return ", writer_of{e, t}, "(x, context);")});
}

}  // namespace ormelts::codegen
