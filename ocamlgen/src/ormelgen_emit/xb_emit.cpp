/*
 * Finds names within one record, or within one sum, that biniou::hash_name maps to the same
 * number. Each call to add walks a batch of mapped definitions, gathers their names into groups,
 * and keeps at most one field clash and one constructor clash. Those two clashes are the only
 * state carried between calls, so definitions can arrive in several batches. Nothing is reported
 * until raise_first, which therefore has to come after the last add.
 */
#include "ormelgen_emit/xb_emit.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "ormelgen_emit/overloaded.h"

namespace ormelgen_emit::xb_emit {

namespace mp = mapping;
using ob_mapping::bptr;
using ob_mapping::reprs;

namespace {

using name_group = std::vector<name>;

// The names of every record (field groups) and every sum (constructor groups). A group is
// added when the walk of its record or sum is over, so that nested ones come first.
struct collections {
  std::vector<name_group> fields;
  std::vector<name_group> constructors;
};

void extract_names_from_expr(collections& acc, const bptr& x);

void extract_names_from_all(collections& acc, const std::vector<bptr>& xs) {
  for (const auto& x : xs) extract_names_from_expr(acc, x);
}

void extract_names_from_expr(collections& acc, const bptr& x) {
  std::visit(overloaded{
                 [&](const mp::Sum<reprs>& s) {
                   // Local to this call, so the names of a sum nested in an argument land in their
                   // own group and are not compared with these.
                   name_group group;
                   for (const auto& v : s.variants) {
                     group.emplace_back(v.loc, v.cons);
                     // A constructor without an argument has a null pointer here, which the walk
                     // would dereference.
                     if (v.arg) extract_names_from_expr(acc, v.arg);
                   }
                   acc.constructors.push_back(std::move(group));
                 },
                 [&](const mp::Record<reprs>& r) {
                   name_group group;
                   for (const auto& f : r.fields) {
                     group.emplace_back(f.loc, f.name);
                     extract_names_from_expr(acc, f.value);
                   }
                   acc.fields.push_back(std::move(group));
                 },
                 [&](const mp::Tuple<reprs>& t) {
                   for (const auto& c : t.cells) extract_names_from_expr(acc, c.value);
                 },
                 [&](const mp::List<reprs>& l) { extract_names_from_expr(acc, l.elt); },
                 [&](const mp::Option<reprs>& o) { extract_names_from_expr(acc, o.elt); },
                 [&](const mp::Nullable<reprs>& n) { extract_names_from_expr(acc, n.elt); },
                 [&](const mp::Wrap<reprs>& w) { extract_names_from_expr(acc, w.elt); },
                 // A named type is walked where it is defined.
                 [&](const mp::Name<reprs>& n) { extract_names_from_all(acc, n.args); },
                 [&](const mp::External<reprs>& e) { extract_names_from_all(acc, e.args); },
                 [](const auto&) {},
             },
             x->base());
}

// The first two names of the group that share a hash, if any.
std::optional<std::pair<const name*, const name*>> first_clash(const name_group& group) {
  // Maps a hash to the first name that had it; the pointers stay valid because the group is not
  // changed during the loop.
  std::unordered_map<int, const name*> seen;
  seen.reserve(100);
  for (const auto& n : group) {
    // emplace leaves an existing entry alone, so on a clash `found` is the earlier name: hashes 5,
    // 9, 5 give the first and third names. A name repeated in the group clashes with itself too.
    const auto [found, inserted] = seen.emplace(biniou::hash_name(n.second), &n);
    if (!inserted) return std::make_pair(found->second, &n);
  }
  return std::nullopt;
}

// Keeps the first clash of the groups unless one is kept already.
void keep_first_clash(std::optional<clash>& kept, const std::vector<name_group>& groups) {
  for (const auto& g : groups) {
    // Tested before each group, as the clash may come from an earlier batch or from the previous
    // group.
    if (kept) return;
    if (const auto c = first_clash(g)) kept = clash{*c->first, *c->second};
  }
}

[[noreturn]] void raise(const std::string& kind, const clash& c) {
  const auto& [loc0, s0] = c.first;
  const auto& [loc, s] = c.second;
  error::error2(loc0, fmt::format("Definition of {} {}.", kind, s0), loc,
                fmt::format(R"(Definition of {0} {1}.

Both {2} and {1} have the same hash {3} which
makes them indistinguishable once in the Biniou format.
Use different names.)",
                            kind, s, s0, biniou::hash_name(s)));
}

}  // namespace

void hash_check::add(const std::vector<ob_mapping::bdef>& defs) {
  collections acc;
  for (const auto& d : defs) {
    if (d.value) extract_names_from_expr(acc, d.value);
  }
  keep_first_clash(field_clash_, acc.fields);
  keep_first_clash(constructor_clash_, acc.constructors);
}

void hash_check::raise_first() const {
  // raise does not return, so a field clash hides a constructor clash even when the latter was
  // found in an earlier batch.
  if (field_clash_) raise("record field name", *field_clash_);
  if (constructor_clash_) raise("variant name", *constructor_clash_);
}

}  // namespace ormelgen_emit::xb_emit
