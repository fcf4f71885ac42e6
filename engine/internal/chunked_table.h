#pragma once
// A table that grows by fixed chunks: no copy and no doubled room as it grows, and an element
// stays where it is (a reference survives later growth). For the tables with one element per
// collider or scene object, which a long level fills with tens of thousands.
//
//   ChunkedTable<Entry> entries;
//   Entry& e = entries.emplace_back();  // entries[entries.size() - 1]
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

template <class T, std::size_t kChunk = 1024>
class ChunkedTable {
  static_assert((kChunk & (kChunk - 1)) == 0, "a power of two: indexing is a shift and a mask");

 public:
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return chunks_[i / kChunk][i % kChunk]; }
  const T& operator[](std::size_t i) const { return chunks_[i / kChunk][i % kChunk]; }

  /// A new element at the end, value-initialised.
  T& emplace_back() {
    if (size_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique<T[]>(kChunk));
    T& t = (*this)[size_++];
    t = T{};
    return t;
  }
  /// Grows to `n` elements (never shrinks).
  void grow(std::size_t n) {
    while (size_ < n) emplace_back();
  }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace engine
