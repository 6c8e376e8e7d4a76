#include "ormelgen_emit/biniou/hash_clash_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ormelgen_emit/common/overloaded.h"

namespace ormelgen_emit::xb_emit {

namespace mp = mapping;
using ob_mapping::bptr;
using ob_mapping::reprs;

namespace {

// The first two names of a group (a record's fields, a sum's variants) that share a hash, if
// any: the first name whose hash an earlier one has, with the earliest of those.
template <class Parts, class Name>
void keep_first_clash(std::optional<clash>& kept, const Parts& parts, const Name& name_of) {
  if (kept || parts.size() < 2) return;
  // By hash, then position: the first two of a run of equal hashes are its clash.
  std::vector<std::pair<int, std::size_t>> hashes;
  hashes.reserve(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i)
    hashes.emplace_back(biniou::hash_name(name_of(parts[i])), i);
  std::sort(hashes.begin(), hashes.end());
  std::optional<std::pair<std::size_t, std::size_t>> first;
  for (std::size_t k = 1; k < hashes.size(); ++k) {
    const bool second_of_run = hashes[k].first == hashes[k - 1].first &&
                               (k == 1 || hashes[k - 2].first != hashes[k].first);
    if (second_of_run && (!first || hashes[k].second < first->second))
      first = std::make_pair(hashes[k - 1].second, hashes[k].second);
  }
  if (first) {
    const auto& a = parts[first->first];
    const auto& b = parts[first->second];
    kept = clash{{a.loc, name_of(a)}, {b.loc, name_of(b)}};
  }
}

// The walk keeps the first clash of a record and of a sum, each group checked once its own
// walk is over, so that nested ones come first.
struct walk {
  std::optional<clash>& field_clash;
  std::optional<clash>& constructor_clash;

  void all(const std::vector<bptr>& xs) {
    for (const auto& x : xs) expr(x);
  }

  void expr(const bptr& x) {
    std::visit(overloaded{
                   [&](const mp::Sum<reprs>& s) {
                     for (const auto& v : s.variants) {
                       if (v.arg) expr(v.arg);
                     }
                     keep_first_clash(constructor_clash, s.variants,
                                      [](const auto& v) -> const std::string& { return v.cons; });
                   },
                   [&](const mp::Record<reprs>& r) {
                     for (const auto& f : r.fields) expr(f.value);
                     keep_first_clash(field_clash, r.fields,
                                      [](const auto& f) -> const std::string& { return f.name; });
                   },
                   [&](const mp::Tuple<reprs>& t) {
                     for (const auto& c : t.cells) expr(c.value);
                   },
                   [&](const mp::List<reprs>& l) { expr(l.elt); },
                   [&](const mp::Option<reprs>& o) { expr(o.elt); },
                   [&](const mp::Nullable<reprs>& n) { expr(n.elt); },
                   [&](const mp::Wrap<reprs>& w) { expr(w.elt); },
                   // A named type is walked where it is defined.
                   [&](const mp::Name<reprs>& n) { all(n.args); },
                   [&](const mp::External<reprs>& e) { all(e.args); },
                   [](const auto&) {},
               },
               x->base());
  }
};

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
  walk w{field_clash_, constructor_clash_};
  for (const auto& d : defs) {
    if (d.value) w.expr(d.value);
  }
}

void hash_check::raise_first() const {
  if (field_clash_) raise("record field name", *field_clash_);
  if (constructor_clash_) raise("variant name", *constructor_clash_);
}

}  // namespace ormelgen_emit::xb_emit
