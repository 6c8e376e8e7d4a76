// The values that the schema tree's nodes hold, and how they are kept small: immutable arrays
// shared by their copies, names held in one word, positions and locations sharing their file's
// name, annotations held in one block. Included through ast.h, not on its own.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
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
#include <vector>

namespace ormel::ast {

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
    // Atomic: a large schema is parsed in parts, each on a thread of its own (parse_file.cpp),
    // and every position and location that any part makes holds a copy of the one file_name of
    // the text, so the count of that name's array changes on several threads at once.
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
  // Zeroed, so that the bytes a short name leaves unused are never copied uninitialised.
  alignas(shared_array<char>) std::array<unsigned char, sizeof(shared_array<char>)> bytes_{};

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
  // Atomic like a shared_array's count, so that a tree, immutable once built, may be copied on
  // several threads at once. The parse itself builds each part's annotations on that part's
  // thread and hands them over to the calling thread once the part's thread has ended.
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

}  // namespace ormel::ast
