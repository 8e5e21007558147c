// Target "everything_list": a result list as the Everything client takes it from a WM_COPYDATA reply:
// checked whole, and when it passes, every item read. The block ends right at a page that cannot be
// read, so that a read past what the tool sent faults here. Runner thread.
#include <windows.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "core/base/bytes.h"
#include "filesys/search/everything_list.h"
#include "tools/fuzz/fuzz_targets.h"

namespace g_t::fuzz {

namespace {

bytes_t utf16(const std::wstring& text) {
  bytes_t out;
  for (wchar_t c : text) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

// A list as the tool sends it: totals, the item count at 20, the first result's index, the item
// records (flags, name offset, path offset), then the texts.
bytes_t list(const std::vector<std::tuple<uint32_t, std::wstring, std::wstring>>& items, size_t gap = 0) {
  bytes_t head, texts;
  const uint32_t n = static_cast<uint32_t>(items.size());
  for (uint32_t v : {n, n, n, 0u, n, n, 0u}) append_u32(head, v);
  const size_t texts_at = everything_list::items_offset + everything_list::item_size * items.size() + gap;
  for (const auto& [flags, name, path] : items) {
    append_u32(head, flags);
    append_u32(head, static_cast<uint32_t>(texts_at + texts.size()));
    bytes_t name_bytes = utf16(name);
    texts.insert(texts.end(), name_bytes.begin(), name_bytes.end());
    append_u32(head, static_cast<uint32_t>(texts_at + texts.size()));
    bytes_t path_bytes = utf16(path);
    texts.insert(texts.end(), path_bytes.begin(), path_bytes.end());
  }
  head.resize(head.size() + gap, 0);
  head.insert(head.end(), texts.begin(), texts.end());
  return head;
}

class everything_list_target_t : public target_t {
 public:
  std::string name() const override { return "everything_list"; }

  void open() override {
    // Room for the largest input, then one page without access.
    region_ = static_cast<uint8_t*>(::VirtualAlloc(nullptr, region_bytes + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!region_) throw std::runtime_error("no room for the guarded block");
    DWORD old = 0;
    ::VirtualProtect(region_ + region_bytes, page, PAGE_NOACCESS, &old);
  }

  std::vector<seed_t> seeds() override {
    return {
        {"two_results", list({{0, L"a.txt", L"C:\\data"}, {everything_list::item_folder, L"フォルダ", L"C:\\"}})},
        {"gap_odd_name", list({{everything_list::item_volume, L"D:", L""}}, 3)},
        {"empty", list({})},
    };
  }

  verdict_t run(const bytes_t& input) override {
    if (input.size() > region_bytes) return verdict_t::refused;
    uint8_t* block = region_ + region_bytes - input.size();
    if (!input.empty()) std::memcpy(block, input.data(), input.size());
    if (!everything_list::is_valid(block, input.size())) return verdict_t::refused;
    const auto* list = reinterpret_cast<const EVERYTHING_IPC_LISTW*>(block);
    const uint32_t n = everything_list::count(list);
    for (uint32_t i = 0; i < n; ++i) everything_list::item(list, i);
    return verdict_t::accepted;
  }

  void close() override {
    if (region_) ::VirtualFree(region_, 0, MEM_RELEASE);
    region_ = nullptr;
  }

 private:
  static constexpr size_t page = 4096;
  static constexpr size_t region_bytes = size_t(4) << 20;
  uint8_t* region_ = nullptr;
};

}  // namespace

std::unique_ptr<target_t> make_everything_list_target() { return std::make_unique<everything_list_target_t>(); }

}  // namespace g_t::fuzz
