// The driver of one file: load the schema, name, generate, write.
#include <filesystem>

#include "ormel/json.h"
#include "ormel/util.h"
#include "ormelts/codegen.h"

namespace ormelts::codegen {

namespace {

// "ts" fields where they mean something, then every section of the JSON annotations.
ormel::annot::annot_schema annotation_schema() {
  using ormel::annot::annot_target;
  ormel::annot::annot_schema schema = {
      {"ts", {{annot_target::Type_expr, "repr"}, {annot_target::Field, "default"}}}};
  for (const auto& section : ormel::json::json_annot_schema) schema.push_back(section);
  return schema;
}

}  // namespace

void run_file(const std::string& path) {
  const auto out = output_path(path);
  const auto source_name = std::filesystem::path(path).filename().string();
  ormel::util::load_options options;
  options.annot_schema = annotation_schema();
  options.inherit_fields = true;
  options.inherit_variants = true;
  const auto loaded = ormel::util::load_file(path, options);
  // A fresh translator per file: no name carries over from one file to the next.
  auto translator = make_translator();
  const auto e = init_env(translator);
  indent::file_printer printer(out);
  make_file(e, translator, source_name, loaded.first.body,
            [&printer](const indent::t& node) { printer.print(node); });
  printer.commit();
}

}  // namespace ormelts::codegen
