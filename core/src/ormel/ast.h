// The schema tree: positions, locations, annotations and type expressions,
// with the located error that every schema failure carries.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace ormel::ast {

// Matches a tree node with std::visit: one lambda per alternative.
template <class... F>
struct overloaded : F... {
  using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;  // clang 14 does not deduce aggregates by itself

// The reading of an immutable array that the tree's own containers share: each gives begin(),
// end() and size(), this gives the rest.
template <typename Derived, typename T>
class array_reading {
 public:
  using value_type = T;
  using const_iterator = const T*;
  using iterator = const T*;
  using size_type = std::size_t;

  bool empty() const { return self().size() == 0; }
  const T& operator[](std::size_t i) const { return self().begin()[i]; }
  const T& at(std::size_t i) const {
    if (i >= self().size()) throw std::out_of_range("at: no such item");
    return (*this)[i];
  }
  const T& front() const { return *self().begin(); }
  const T& back() const { return self().end()[-1]; }
  std::vector<T> to_vector() const { return {self().begin(), self().end()}; }

  friend bool operator==(const Derived& a, const Derived& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const Derived& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  const Derived& self() const { return static_cast<const Derived&>(*this); }
};

// An immutable array shared by its copies: one pointer wide, empty without any storage. Tree
// nodes hold many of these and most are empty (no annotation, no argument), so a node is much
// smaller than with std::vector.
template <typename T>
class shared_array : public array_reading<shared_array<T>, T> {
 public:
  shared_array() = default;
  shared_array(std::vector<T>&& items) : shared_array(items.size()) {
    for (T& item : items) new (end_()) T(std::move(item)), rep_->size += 1;
  }
  shared_array(const std::vector<T>& items) : shared_array(items.begin(), items.end()) {}
  shared_array(std::initializer_list<T> items) : shared_array(items.begin(), items.end()) {}
  template <typename It>
  shared_array(It first, It last)
      : shared_array(static_cast<std::size_t>(std::distance(first, last))) {
    if constexpr (std::is_trivially_copyable_v<T> && std::contiguous_iterator<It>) {
      // One copy for the whole text of a name, not a byte at a time.
      if (rep_ == nullptr) return;
      std::memcpy(items(), std::to_address(first), (last - first) * sizeof(T));
      rep_->size = static_cast<std::uint32_t>(last - first);
    } else {
      for (; first != last; ++first) new (end_()) T(*first), rep_->size += 1;
    }
  }
  shared_array(const shared_array& other) : rep_(other.rep_) {
    if (rep_ != nullptr) rep_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  shared_array(shared_array&& other) noexcept : rep_(std::exchange(other.rep_, nullptr)) {}
  shared_array& operator=(shared_array other) noexcept {
    std::swap(rep_, other.rep_);
    return *this;
  }
  ~shared_array() { release(); }

  const T* begin() const { return rep_ == nullptr ? nullptr : items(); }
  const T* end() const { return rep_ == nullptr ? nullptr : items() + rep_->size; }
  const T* data() const { return begin(); }
  std::size_t size() const { return rep_ == nullptr ? 0 : rep_->size; }

 private:
  struct rep {
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;  // items built so far
  };
  static_assert(alignof(T) <= 8);
  static constexpr std::size_t items_offset =
      (sizeof(rep) + alignof(T) - 1) / alignof(T) * alignof(T);
  rep* rep_ = nullptr;

  explicit shared_array(std::size_t capacity) {
    if (capacity == 0) return;
    rep_ = new (::operator new(items_offset + capacity * sizeof(T))) rep{{1}, 0};
  }
  T* items() const { return reinterpret_cast<T*>(reinterpret_cast<char*>(rep_) + items_offset); }
  T* end_() { return items() + rep_->size; }
  void release() noexcept {
    if (rep_ == nullptr || rep_->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    std::destroy(items(), items() + rep_->size);
    rep_->~rep();
    ::operator delete(rep_);
  }
};

// A file name as positions hold it. The lexer makes it once, where the reading of a file begins
// (init_fname), and every position and location of that file shares that one copy: a position
// is copied as a pointer and three numbers, and the tree keeps the name for as long as any of
// its locations lives, with no table of names beside it.
class file_name {
 public:
  file_name() = default;  // the empty name, without storage
  file_name(std::string_view name) : text_(name.begin(), name.end()) {}
  file_name(const std::string& name) : file_name(std::string_view(name)) {}
  file_name(const char* name) : file_name(std::string_view(name)) {}

  std::string_view view() const { return {text_.data(), text_.size()}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }

  // Locations of one file share one copy, which decides without reading the text.
  bool operator==(const file_name& other) const {
    return text_.data() == other.text_.data() || view() == other.view();
  }
  bool operator==(std::string_view other) const { return view() == other; }
  bool operator==(const std::string& other) const { return view() == other; }
  bool operator==(const char* other) const { return view() == other; }

 private:
  shared_array<char> text_;
};

// Numbers of 32 bits keep a position in 24 bytes. The lexer refuses input whose offsets or line
// numbers would not fit.
struct position {
  file_name pos_fname;
  std::int32_t pos_lnum = 0;
  std::int32_t pos_bol = 0;
  std::int32_t pos_cnum = 0;
  bool operator==(const position&) const = default;
};

// Where a construct stands, from its start to just after its last byte, held as its messages
// print it: the file, the start's line, and both ends counted in bytes from that line's start.
// 24 bytes: the tree holds one per node and per item. Within one file two locations are equal
// exactly when their spans are.
struct loc {
  loc() = default;
  loc(const position& start, const position& end)
      : fname(start.pos_fname),
        lnum(start.pos_lnum),
        start_col(start.pos_cnum - start.pos_bol),
        end_col(end.pos_cnum - start.pos_bol) {}

  file_name fname;
  std::int32_t lnum = 0;
  std::int32_t start_col = 0;
  std::int32_t end_col = 0;
  bool operator==(const loc&) const = default;
};

// Hashes a name however it is held, so that a table keyed by strings can be searched with a
// view of the name.
struct name_hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>{}(name);
  }
};

// A name as the tree holds it: immutable text, one pointer wide. A name of up to 7 bytes (most
// are: int, string, a short type name) is kept in that word itself, without an allocation; a
// longer one is shared by its copies. The lowest bit of the word's first byte tells which: the
// storage of a long name is aligned, so that bit of its address is clear.
class ident {
 public:
  ident() { bytes_[0] = 1; }
  ident(std::string_view text) {
    if (text.size() < sizeof bytes_) {
      bytes_[0] = static_cast<unsigned char>(text.size() << 1 | 1);
      copy_short(text, bytes_.data() + 1);
    } else {
      new (bytes_.data()) shared_array<char>(text.begin(), text.end());
    }
  }
  ident(const std::string& text) : ident(std::string_view(text)) {}
  ident(const char* text) : ident(std::string_view(text)) {}
  ident(const ident& other) : bytes_(other.bytes_) {
    if (!other.small()) new (bytes_.data()) shared_array<char>(*other.shared());
  }
  ident(ident&& other) noexcept : bytes_(other.bytes_) { other.bytes_[0] = 1; }
  ident& operator=(ident other) noexcept {
    std::swap(bytes_, other.bytes_);
    return *this;
  }
  ~ident() {
    if (!small()) std::destroy_at(shared());
  }

  std::string_view view() const {
    if (small())
      return {reinterpret_cast<const char*>(bytes_.data() + 1), std::size_t{bytes_[0]} >> 1};
    return {shared()->data(), shared()->size()};
  }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  std::size_t size() const { return view().size(); }
  bool empty() const { return size() == 0; }

  bool operator==(const ident& other) const { return view() == other.view(); }
  bool operator==(std::string_view other) const { return view() == other; }
  bool operator==(const std::string& other) const { return view() == other; }
  bool operator==(const char* other) const { return view() == other; }
  auto operator<=>(const ident& other) const { return view() <=> other.view(); }
  auto operator<=>(std::string_view other) const { return view() <=> other; }

 private:
  static_assert(std::endian::native == std::endian::little, "the tag is the address's low byte");
  alignas(shared_array<char>) std::array<unsigned char, sizeof(shared_array<char>)> bytes_;

  bool small() const { return (bytes_[0] & 1) != 0; }

  // Copies up to 7 bytes with two overlapping fixed-size copies, which compile to plain loads and
  // stores, instead of a loop over the bytes or a call to memcpy: names are built by the million.
  static void copy_short(std::string_view text, unsigned char* to) {
    const char* from = text.data();
    const std::size_t n = text.size();
    if (n >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n >= 2) {
      std::memcpy(to, from, 2);
      std::memcpy(to + n - 2, from + n - 2, 2);
    } else if (n == 1) {
      to[0] = static_cast<unsigned char>(from[0]);
    }
  }
  const shared_array<char>* shared() const {
    return std::launder(reinterpret_cast<const shared_array<char>*>(bytes_.data()));
  }
  shared_array<char>* shared() {
    return std::launder(reinterpret_cast<shared_array<char>*>(bytes_.data()));
  }
};

namespace detail {
// Both parts in one string sized once, without a temporary copy of the name.
inline std::string joined(std::string_view a, std::string_view b) {
  std::string out;
  out.reserve(a.size() + b.size());
  out.append(a).append(b);
  return out;
}
}  // namespace detail

inline std::string operator+(const std::string& a, const ident& b) { return detail::joined(a, b); }
inline std::string operator+(const char* a, const ident& b) { return detail::joined(a, b); }
inline std::string operator+(const ident& a, const std::string& b) { return detail::joined(a, b); }
inline std::string operator+(const ident& a, const char* b) { return detail::joined(a, b); }

struct annot_field {
  ident name;
  ast::loc loc;
  std::optional<ident> value;  // absent when written without "=" and a string
  bool operator==(const annot_field&) const = default;
};

struct annot_section;

namespace detail {

// The one heap block of an annotation: this header, its sections, then the fields of all of
// them in order. Parsing makes millions of annotations, mostly of one section with one to three
// fields, so a section's fields are a part of the block rather than a block of their own.
struct alignas(8) annot_storage {  // the alignment of the sections that follow
  std::atomic<std::uint32_t> refs;
  std::uint32_t sections;
  std::uint32_t fields;
};

void release(annot_storage* s) noexcept;  // destroys and frees it with its last reference

}  // namespace detail

// Fills the block of a new annotation of the given size: sections in order, each given the next
// `fields` of the fields, which are added in order too (before, after or between the sections).
// Nothing after the allocation throws: the parts are moved, or copied by counting references.
class annot_writer {
 public:
  annot_writer(std::size_t sections, std::size_t fields);
  void section(ident name, const ast::loc& l, std::size_t fields);
  void field(annot_field f);
  void copy(const annot_section& s);  // the section and its fields, shared
  detail::annot_storage* done() { return storage_; }

 private:
  detail::annot_storage* storage_;
  annot_section* next_section_;
  annot_field* next_field_;
  annot_field* unclaimed_;  // the first field no section was given yet
};

// The fields of one section: an immutable range. Within an annotation they stand in its block,
// which the annotation keeps; a copy taken out of it keeps the block itself.
class annot_fields : public array_reading<annot_fields, annot_field> {
 public:
  annot_fields() = default;
  annot_fields(const std::vector<annot_field>& fields);
  annot_fields(std::initializer_list<annot_field> fields);
  // Also what a move does: a section's own fields do not hold their block, so any copy takes a
  // hold of its own.
  annot_fields(const annot_fields& other) noexcept
      : annot_fields(other.data_, other.size_, other.from_) {
    if (data_ == nullptr) return;
    storage()->refs.fetch_add(1, std::memory_order_relaxed);
    from_ |= holds;
  }
  annot_fields& operator=(annot_fields other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(from_, other.from_);
    return *this;
  }
  ~annot_fields() {
    if ((from_ & holds) != 0) detail::release(storage());
  }

  const annot_field* begin() const { return data_; }
  const annot_field* end() const { return data_ + size_; }
  const annot_field* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  friend class annot_writer;
  static constexpr std::uint32_t holds = 1;  // the low bit of from_; offsets are even

  annot_fields(const annot_field* data, std::uint32_t size, std::uint32_t from)
      : data_(data), size_(size), from_(from) {}
  annot_fields(const annot_field* first, const annot_field* last);  // in a block of their own
  detail::annot_storage* storage() const {
    return reinterpret_cast<detail::annot_storage*>(
        const_cast<char*>(reinterpret_cast<const char*>(data_)) - (from_ & ~holds));
  }

  const annot_field* data_ = nullptr;
  std::uint32_t size_ = 0;
  // The bytes from the block's start to data_, plus `holds` when this copy keeps the block: a
  // section's own fields do not, or the block would keep itself.
  std::uint32_t from_ = 0;
};

struct annot_section {
  ident name;
  ast::loc loc;
  annot_fields fields;
  bool operator==(const annot_section&) const = default;
};

// An annotation: an immutable range of sections, one pointer wide, shared by its copies, and
// empty without any storage (most nodes have no annotation).
class annot : public array_reading<annot, annot_section> {
 public:
  annot() = default;
  annot(const std::vector<annot_section>& sections)
      : annot(sections.data(), sections.data() + sections.size()) {}
  explicit annot(annot_writer& filled) : storage_(filled.done()) {}
  annot(std::initializer_list<annot_section> sections) : annot(sections.begin(), sections.end()) {}
  annot(const annot& other) noexcept : storage_(other.storage_) {
    if (storage_ != nullptr) storage_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  annot(annot&& other) noexcept : storage_(std::exchange(other.storage_, nullptr)) {}
  annot& operator=(annot other) noexcept {
    std::swap(storage_, other.storage_);
    return *this;
  }
  ~annot() {
    if (storage_ != nullptr) detail::release(storage_);
  }

  const annot_section* begin() const { return storage_ == nullptr ? nullptr : sections(); }
  const annot_section* end() const { return begin() + size(); }
  const annot_section* data() const { return begin(); }
  std::size_t size() const { return storage_ == nullptr ? 0 : storage_->sections; }
  bool empty() const { return storage_ == nullptr; }  // without reading the block

 private:
  annot(const annot_section* first, const annot_section* last);
  const annot_section* sections() const {
    return reinterpret_cast<const annot_section*>(storage_ + 1);
  }

  detail::annot_storage* storage_ = nullptr;  // null when empty
};

// Gathers an annotation as it is read, its vectors kept from one annotation to the next, and
// makes it in one block.
class annot_builder {
 public:
  void add_field(annot_field f) { fields_.push_back(std::move(f)); }
  // A section of the fields added since the last section.
  void add_section(ident name, const ast::loc& l) {
    sections_.push_back({std::move(name), l, fields_.size() - claimed_});
    claimed_ = fields_.size();
  }
  annot build();  // and starts afresh

 private:
  struct section {
    ident name;
    ast::loc loc;
    std::size_t fields;
  };
  std::vector<section> sections_;
  std::vector<annot_field> fields_;
  std::size_t claimed_ = 0;  // fields that belong to a section already
};

struct type_expr;
// Subtrees are shared between trees, never changed after they are built.
using type_ptr = std::shared_ptr<const type_expr>;

enum class field_kind { Required, Optional, With_default };

// An inherit clause; the same shape inside a sum and inside a record.
struct Inherit {
  ast::loc loc;
  type_ptr type;
};

struct Variant {
  ast::loc loc;
  ident name;
  ast::annot annot;
  type_ptr payload;  // null for a case without "of"
};

struct Field {
  ast::loc loc;
  ident name;
  field_kind kind = field_kind::Required;
  ast::annot annot;
  type_ptr type;
};

using variant = std::variant<Variant, Inherit>;
using field = std::variant<Field, Inherit>;

struct cell {
  ast::loc loc;
  type_ptr type;
  ast::annot annot;
};

// An application as written: where its name and arguments stand, the name, the arguments.
struct type_inst {
  ast::loc loc;
  ident name;
  shared_array<type_ptr> args;
};

struct Sum {
  ast::loc loc;
  shared_array<variant> variants;
  ast::annot annot;
};
struct Record {
  ast::loc loc;
  shared_array<field> fields;
  ast::annot annot;
};
struct Tuple {
  ast::loc loc;
  shared_array<cell> cells;
  ast::annot annot;
};
struct List {
  ast::loc loc;
  type_ptr type;
  ast::annot annot;
};
struct Option {
  ast::loc loc;
  type_ptr type;
  ast::annot annot;
};
struct Nullable {
  ast::loc loc;
  type_ptr type;
  ast::annot annot;
};
struct Shared {
  ast::loc loc;
  type_ptr type;
  ast::annot annot;
};
struct Wrap {
  ast::loc loc;
  type_ptr type;
  ast::annot annot;
};
// An application. Its own location differs from the node's only where an annotation follows
// the name, so it is kept apart only then: the node is as small as the next largest kinds.
struct Name {
  struct applied {
    ident name;
    shared_array<type_ptr> args;
  };

  Name(const ast::loc& where, type_inst written, ast::annot a)
      : loc(where),
        inst{std::move(written.name), std::move(written.args)},
        annot(std::move(a)),
        inst_loc_(written.loc == where ? shared_array<ast::loc>()
                                       : shared_array<ast::loc>{written.loc}) {}

  // Changed only through set_type_expr_loc, which keeps inst_loc().
  ast::loc loc;
  applied inst;
  ast::annot annot;

  // Where the name and its arguments stand, without the annotation.
  const ast::loc& inst_loc() const { return inst_loc_.empty() ? loc : inst_loc_.front(); }

 private:
  shared_array<ast::loc> inst_loc_;  // empty when it is `loc`
};
struct Tvar {
  ast::loc loc;
  std::string name;  // without the leading quote
};

using type_expr_variant =
    std::variant<Sum, Record, Tuple, List, Option, Nullable, Shared, Wrap, Name, Tvar>;

struct type_expr : type_expr_variant {
  using type_expr_variant::type_expr_variant;
};

template <typename T>
type_ptr make_type(T&& node) {
  return std::make_shared<const type_expr>(std::forward<T>(node));
}

// A definition's type variables, without the quote, held as one name with a space between two
// of them: variable names are short and hold no space, so that most lists ("a", "a b c") are
// kept in the definition itself, without an allocation.
class type_param {
 public:
  // Reads the variables in order, each seen where it stands in the list.
  class iterator {
   public:
    using value_type = std::string_view;
    using reference = std::string_view;
    using pointer = void;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;

    iterator() = default;
    explicit iterator(std::string_view rest) : rest_(rest) {}
    std::string_view operator*() const { return rest_.substr(0, rest_.find(' ')); }
    iterator& operator++() {
      const std::size_t space = rest_.find(' ');
      rest_.remove_prefix(space == std::string_view::npos ? rest_.size() : space + 1);
      return *this;
    }
    iterator operator++(int) {
      const iterator old = *this;
      ++*this;
      return old;
    }
    // Within one list what is left to read tells where an iterator stands.
    bool operator==(const iterator& other) const { return rest_.size() == other.rest_.size(); }

   private:
    std::string_view rest_;
  };
  using const_iterator = iterator;
  using value_type = std::string_view;

  type_param() = default;
  type_param(std::initializer_list<std::string_view> vars) : type_param(vars.begin(), vars.end()) {}
  template <typename It>
  type_param(It first, It last) {
    for (; first != last; ++first) push_back(std::string_view(*first));
  }

  void push_back(std::string_view var) {
    if (empty()) {
      joined_ = var;
      return;
    }
    std::string joined(joined_.view());
    joined += ' ';
    joined += var;
    joined_ = joined;
  }

  iterator begin() const { return iterator(joined_.view()); }
  iterator end() const { return iterator(); }
  bool empty() const { return joined_.empty(); }
  std::size_t size() const {
    const std::string_view all = joined_.view();
    return all.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(all.begin(), all.end(), ' '));
  }
  std::string_view operator[](std::size_t i) const { return *std::next(begin(), i); }
  std::string_view at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("type_param::at");
    return (*this)[i];
  }

  std::vector<std::string> to_vector() const { return {begin(), end()}; }

  bool operator==(const type_param&) const = default;

 private:
  ident joined_;
};

struct type_def {
  ast::loc loc;
  std::string name;
  type_param param;
  ast::annot annot;
  type_ptr expr;
};

// The only kind of module item: a type definition.
struct module_item {
  type_def def;
};

using module_body = std::vector<module_item>;

struct module_head {
  ast::loc loc;
  ast::annot annot;
};

struct full_module {
  module_head head;
  module_body body;
};

// One node of the tree with its kind, in the order Full_module, Module_head, Module_body,
// Module_item, Type_def, Type_expr, Variant, Cell, Field. Nodes are borrowed, not owned.
using ast_node =
    std::variant<const full_module*, const module_head*, const module_body*, const module_item*,
                 const type_def*, const type_expr*, const variant*, const cell*, const field*>;

// The failure for errors in a schema; its text is the complete message.
class Ormel_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The location of predefined and generated definitions: file "", line 0, offset -1.
inline const loc dummy_loc{position{"", 0, 0, -1}, position{"", 0, 0, -1}};

// "File %S, line %i, characters %i-%i", both characters counted from the start line's start.
std::string string_of_loc(const loc& l);
// The text of a located failure: the location, ":", a new line, then the message.
std::string located(const loc& l, const std::string& message);
[[noreturn]] void error(const std::string& message);
[[noreturn]] void error_at(const loc& l, const std::string& message);

const loc& loc_of_type_expr(const type_expr& e);
type_ptr set_type_expr_loc(const loc& l, const type_expr& e);
const annot& annot_of_type_expr(const type_expr& e);  // empty for Tvar
const annot& annot_of_variant(const variant& v);      // empty for Inherit
const annot& annot_of_field(const field& f);          // empty for Inherit

using annot_map = std::function<annot(const annot&)>;
// Replaces the node's own annotation only; a Tvar comes back unchanged and f is not called.
type_ptr map_annot(const annot_map& f, const type_ptr& e);
full_module map_all_annot(const annot_map& f, const full_module& m);

// Walks a tree from any node. A handler is called as handler(cont, node); `cont` walks the
// children of the node it is given, so the handler chooses pre-order, post-order, skipping,
// or going on in another node of the same kind. A missing handler calls `cont` at once.
template <typename T>
using visit_cont = std::function<void(const T&)>;
template <typename T>
using visit_handler = std::function<void(const visit_cont<T>&, const T&)>;

struct visit_handlers {
  visit_handler<ast::full_module> full_module;
  visit_handler<ast::module_head> module_head;
  visit_handler<ast::module_body> module_body;
  visit_handler<ast::module_item> module_item;
  visit_handler<ast::type_def> type_def;
  visit_handler<ast::type_expr> type_expr;
  visit_handler<ast::variant> variant;
  visit_handler<ast::cell> cell;
  visit_handler<ast::field> field;
};

std::function<void(const ast_node&)> visit(visit_handlers handlers);

// Each function is called as f(node, annotation of node, value) and returns the new value.
template <typename A, typename T>
using fold_annot_fn = std::function<A(const T&, const annot&, A)>;

template <typename A>
struct fold_annot_fns {
  fold_annot_fn<A, ast::module_head> module_head;
  fold_annot_fn<A, ast::type_def> type_def;
  fold_annot_fn<A, ast::type_expr> type_expr;
  fold_annot_fn<A, ast::variant> variant;
  fold_annot_fn<A, ast::cell> cell;
  fold_annot_fn<A, ast::field> field;
};

// Visits every node reachable from `node` before its children, children left to right.
template <typename A>
A fold_annot(const fold_annot_fns<A>& fns, const ast_node& node, A init);

// The type expressions directly below `e`, in the order written (payloads, field and inherit
// types, cell types, the inner type or the arguments).
std::vector<const type_expr*> type_expr_children(const type_expr& e);
// Calls f on each of them, in the same order, without gathering them: the loader's walks meet
// every node of the schema.
template <typename F>
void for_each_child(const type_expr& e, F&& f);

// Calls f on the name of every application in `e`, in no particular order: the sort meets
// every node of the schema. The walk's stack is lent by the caller, who may reuse it from one
// walk to the next.
template <typename F>
void for_each_type_name(const type_expr& e, std::vector<const type_expr*>& stack, F&& f);

// Calls f on the expression, then folds its children from the last to the first.
template <typename A>
A fold(const std::function<A(const type_expr&, A)>& f, const type_expr& e, A value);

// Names of all Name nodes not in `ignorable`, once each, in byte order.
std::vector<std::string> extract_type_names(const type_expr& e,
                                            const std::vector<std::string>& ignorable = {});
// The same names, seen where they stand in `e`: the sort of a large schema takes them without a
// copy of each.
std::vector<std::string_view> extract_type_name_views(
    const type_expr& e, const std::vector<std::string>& ignorable = {});
bool is_parametrized(const type_expr& e);
bool is_required(field_kind k);

// Template definitions.

namespace detail {

// The fold_annot handler of one kind: update the cell, then descend.
template <typename A, typename T>
visit_handler<T> fold_step(const fold_annot_fn<A, T>& f, A& cell,
                           const annot& (*annot_of)(const T&)) {
  if (!f) return nullptr;
  return [&f, &cell, annot_of](const visit_cont<T>& cont, const T& node) {
    cell = f(node, annot_of(node), std::move(cell));
    cont(node);
  };
}

inline const annot& annot_of_head(const module_head& h) { return h.annot; }
inline const annot& annot_of_def(const type_def& d) { return d.annot; }
inline const annot& annot_of_cell(const cell& c) { return c.annot; }

}  // namespace detail

template <typename A>
A fold_annot(const fold_annot_fns<A>& fns, const ast_node& node, A init) {
  A cell = std::move(init);
  visit_handlers h;
  h.module_head = detail::fold_step(fns.module_head, cell, &detail::annot_of_head);
  h.type_def = detail::fold_step(fns.type_def, cell, &detail::annot_of_def);
  h.type_expr = detail::fold_step(fns.type_expr, cell, &annot_of_type_expr);
  h.variant = detail::fold_step(fns.variant, cell, &annot_of_variant);
  h.cell = detail::fold_step(fns.cell, cell, &detail::annot_of_cell);
  h.field = detail::fold_step(fns.field, cell, &annot_of_field);
  visit(std::move(h))(node);
  return cell;
}

template <typename F>
void for_each_child(const type_expr& e, F&& f) {
  const auto each = [&f](const type_ptr& t) {
    if (t) f(*t);
  };
  std::visit(overloaded{
                 [&](const Sum& s) {
                   for (const auto& v : s.variants) {
                     std::visit(overloaded{[&](const Variant& x) { each(x.payload); },
                                           [&](const Inherit& x) { each(x.type); }},
                                v);
                   }
                 },
                 [&](const Record& r) {
                   for (const auto& fld : r.fields) {
                     std::visit([&](const auto& x) { each(x.type); }, fld);
                   }
                 },
                 [&](const Tuple& t) {
                   for (const auto& c : t.cells) each(c.type);
                 },
                 [&](const Name& n) {
                   for (const auto& a : n.inst.args) each(a);
                 },
                 [](const Tvar&) {},
                 [&](const auto& unary) { each(unary.type); },
             },
             e);
}

template <typename F>
void for_each_type_name(const type_expr& e, std::vector<const type_expr*>& stack, F&& f) {
  stack.assign(1, &e);
  while (!stack.empty()) {
    const type_expr& x = *stack.back();
    stack.pop_back();
    if (const auto* n = std::get_if<Name>(&x)) f(n->inst.name);
    for_each_child(x, [&stack](const type_expr& child) { stack.push_back(&child); });
  }
}

template <typename A>
A fold(const std::function<A(const type_expr&, A)>& f, const type_expr& e, A value) {
  value = f(e, std::move(value));
  const auto children = type_expr_children(e);
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    value = fold(f, **child, std::move(value));
  }
  return value;
}

}  // namespace ormel::ast
