// Playlist nodes: the shuffle order of a node's children, drawn from one program-wide engine. Any
// thread; takes the file system's lock.
#include <random>

#include "core/base/cs.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

namespace {

// Seeded once from the system's random device, so that every start shuffles differently.
std::mt19937& shuffle_engine() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}

}  // namespace

void pl_item_t::do_shuffle(pl_item_t* current) {
  lock_t l(cs_t::inst());
  std::vector<pl_item_t*> entries;
  for (pl_item_t* child : *this) {
    if (child->is_placeholder) continue;
    child->shuffle_order = -1;
    entries.push_back(child);
  }
  const int n = static_cast<int>(entries.size());
  std::uniform_int_distribution<uint32_t> draw(0, 2147483647u);
  for (int i = 0; i < n; ++i) {
    int k = static_cast<int>(draw(shuffle_engine()) % static_cast<uint32_t>(n - i));
    for (pl_item_t* child : entries) {
      if (child->shuffle_order != -1) continue;
      if (k-- == 0) {
        child->shuffle_order = i;
        break;
      }
    }
  }
  if (!current || current->is_placeholder || current->parent != this) return;
  for (pl_item_t* child : entries) {
    if (child->shuffle_order != 0) continue;
    child->shuffle_order = current->shuffle_order;
    current->shuffle_order = 0;
    break;
  }
}

}  // namespace g_t
