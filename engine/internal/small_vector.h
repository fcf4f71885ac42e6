#pragma once
// A vector that keeps its first N elements inside itself: no allocation until it holds more.
// For the components of a scene object, which most often number one.
//
//   SmallVector<std::unique_ptr<Component>, 1> components;
//   components.push_back(std::move(c));  // in place; a second one moves both to the heap
//
// The part of std::vector's interface the engine uses: size, indexing, iteration, push_back,
// erase of one element, clear. Elements are moved when it grows, so pointers to them do not
// survive a push_back (as with std::vector).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace engine {

template <class T, std::size_t N>
class SmallVector {
 public:
  SmallVector() = default;
  ~SmallVector() {
    clear();
    if (heap_) std::allocator<T>().deallocate(heap_, capacity_);
  }
  SmallVector(const SmallVector&) = delete;
  SmallVector& operator=(const SmallVector&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }

  void push_back(T&& value) {
    if (size_ == capacity_) Grow();
    ::new (static_cast<void*>(data() + size_)) T(std::move(value));
    ++size_;
  }
  /// Removes the element at `pos`, moving the later ones down; returns where the next one is.
  T* erase(T* pos) {
    std::move(pos + 1, end(), pos);
    std::destroy_at(data() + --size_);
    return pos;
  }
  /// Destroys the elements first to last.
  void clear() {
    std::destroy(begin(), end());
    size_ = 0;
  }

 private:
  T* data() { return heap_ ? heap_ : std::launder(reinterpret_cast<T*>(inline_)); }
  const T* data() const { return heap_ ? heap_ : std::launder(reinterpret_cast<const T*>(inline_)); }

  void Grow() {
    const std::uint32_t capacity = capacity_ * 2;
    T* moved = std::allocator<T>().allocate(capacity);
    std::uninitialized_move(begin(), end(), moved);
    std::destroy(begin(), end());
    if (heap_) std::allocator<T>().deallocate(heap_, capacity_);
    heap_ = moved;
    capacity_ = capacity;
  }

  alignas(T) unsigned char inline_[N * sizeof(T)];
  T* heap_ = nullptr;  // the elements once they outgrow inline_
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = N;
};

}  // namespace engine
