// The records of one listing while it is built: pointers gathered in fixed blocks so that large folders
// never move them, each record marked for the front group, the back group or disposal. Records still
// held when the list ends (an exception, or those left for disposal) are freed with it. The thread
// that builds the listing; completion workers each write only their own records' marks.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "filesys/filesys_t.h"

namespace g_t {

class gc_records_t {
 public:
  using result_t = filesys_t::gc_result_t;
  enum group_t : uint8_t { dispose = 0, front = 1, back = 2 };

  explicit gc_records_t(size_t block_size) : block_size_(block_size) {}
  ~gc_records_t() {
    for (size_t i = 0; i < size_; ++i) result_t::free(at(i));
  }
  gc_records_t(const gc_records_t&) = delete;
  gc_records_t& operator=(const gc_records_t&) = delete;

  // Appends a record (null: a slot that a worker fills later).
  void push(result_t* record) {
    if (size_ % block_size_ == 0) {
      blocks_.push_back(std::make_unique<result_t*[]>(block_size_));
      groups_.push_back(std::make_unique<uint8_t[]>(block_size_));
    }
    blocks_.back()[size_ % block_size_] = record;
    groups_.back()[size_ % block_size_] = dispose;
    ++size_;
  }
  size_t size() const { return size_; }
  result_t*& at(size_t i) { return blocks_[i / block_size_][i % block_size_]; }
  uint8_t& group(size_t i) { return groups_[i / block_size_][i % block_size_]; }

  // Hands the front group, then the back group, each in order, to `out`; the records left for
  // disposal stay to be freed.
  void hand_out(std::vector<result_t*>& out) {
    out.reserve(out.size() + size_);
    for (uint8_t wanted : {front, back}) {
      for (size_t i = 0; i < size_; ++i) {
        if (group(i) != wanted || !at(i)) continue;
        out.push_back(at(i));
        at(i) = nullptr;
      }
    }
  }

 private:
  size_t block_size_;
  size_t size_ = 0;
  std::vector<std::unique_ptr<result_t*[]>> blocks_;
  std::vector<std::unique_ptr<uint8_t[]>> groups_;
};

}  // namespace g_t
