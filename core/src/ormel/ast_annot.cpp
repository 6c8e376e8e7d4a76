// The storage of annotations: one block per annotation, holding its sections and their fields.
#include <new>

#include "ormel/ast.h"

namespace ormel::ast {

namespace {

annot_section* sections_of(detail::annot_storage* s) {
  // The header's alignas(8) pads its size to a multiple of 8, so the sections can start right
  // behind it.
  return reinterpret_cast<annot_section*>(s + 1);
}

annot_field* fields_of(detail::annot_storage* s) {
  // Reads the section count from the header, which must therefore be built before this is called
  // and destroyed after.
  return reinterpret_cast<annot_field*>(sections_of(s) + s->sections);
}

// The sections and fields stay raw memory until annot_writer builds them in place; the count of 1
// belongs to whoever takes the finished block.
detail::annot_storage* allocate(std::size_t sections, std::size_t fields) {
  void* p = ::operator new(sizeof(detail::annot_storage) + sections * sizeof(annot_section) +
                           fields * sizeof(annot_field));
  return new (p) detail::annot_storage{
      {1}, static_cast<std::uint32_t>(sections), static_cast<std::uint32_t>(fields)};
}

}  // namespace

namespace detail {

void release(annot_storage* s) noexcept {
  if (s->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // A section's own fields lack the `holds` bit, so destroying them here does not call release on
  // this block again.
  std::destroy_n(sections_of(s), s->sections);
  std::destroy_n(fields_of(s), s->fields);
  s->~annot_storage();
  ::operator delete(s);
}

}  // namespace detail

annot_writer::annot_writer(std::size_t sections, std::size_t fields)
    : storage_(allocate(sections, fields)),
      next_section_(sections_of(storage_)),
      next_field_(fields_of(storage_)),
      unclaimed_(next_field_) {}

void annot_writer::section(ident name, const ast::loc& l, std::size_t fields) {
  // Measured from unclaimed_, not next_field_, so a section can claim fields not yet built. With
  // 64-bit pointers and two sections the fields start at 16 + 2 * 48 = 112; if the first section
  // claims two, the second gets 112 + 2 * 48 = 208.
  const auto from = reinterpret_cast<char*>(unclaimed_) - reinterpret_cast<char*>(storage_);
  new (next_section_++)
      annot_section{std::move(name), l,
                    fields == 0 ? annot_fields()
                                : annot_fields(unclaimed_, static_cast<std::uint32_t>(fields),
                                               static_cast<std::uint32_t>(from))};
  unclaimed_ += fields;
}

void annot_writer::field(annot_field f) { new (next_field_++) annot_field(std::move(f)); }

void annot_writer::copy(const annot_section& s) {
  section(s.name, s.loc, s.fields.size());
  for (const annot_field& f : s.fields) field(f);
}

annot_fields::annot_fields(const std::vector<annot_field>& fields)
    : annot_fields(fields.data(), fields.data() + fields.size()) {}

annot_fields::annot_fields(std::initializer_list<annot_field> fields)
    : annot_fields(fields.begin(), fields.end()) {}

annot_fields::annot_fields(const annot_field* first, const annot_field* last) {
  if (first == last) return;
  annot_writer w(0, static_cast<std::size_t>(last - first));
  for (auto f = first; f != last; ++f) w.field(*f);
  data_ = reinterpret_cast<const annot_field*>(w.done() + 1);
  size_ = static_cast<std::uint32_t>(last - first);
  // Takes over the count of 1 the block was made with, so nothing is added to it; the destructor
  // gives it back.
  from_ = sizeof(detail::annot_storage) | holds;
}

annot::annot(const annot_section* first, const annot_section* last) {
  if (first == last) return;
  std::size_t fields = 0;
  for (auto s = first; s != last; ++s) fields += s->fields.size();
  annot_writer w(static_cast<std::size_t>(last - first), fields);
  for (auto s = first; s != last; ++s) w.copy(*s);
  storage_ = w.done();
}

annot annot_builder::build() {
  if (sections_.empty()) return {};
  annot_writer w(sections_.size(), fields_.size());
  for (section& s : sections_) w.section(std::move(s.name), s.loc, s.fields);
  for (annot_field& f : fields_) w.field(std::move(f));
  sections_.clear();
  fields_.clear();
  // If this stayed at 3, a next section of one field would compute 1 - 3, which wraps to a huge
  // count.
  claimed_ = 0;
  return annot(w);
}

}  // namespace ormel::ast
