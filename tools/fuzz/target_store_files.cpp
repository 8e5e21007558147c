// Targets "pin_bin", "viewer_cm_bin" and "viewer_bm_bin": the pinned folders' and the viewer's state
// files, on the bytes for every input and, for every 64th, through the whole read a start makes of a
// per-user folder holding the file: a file read whole stays where it is, any other goes aside whole
// to "<name>.bad", and either way the store may be saved and holds what the bytes reader gave.
// Runner thread (the stores' UI thread).
#include <windows.h>

#include <functional>
#include <memory>

#include "core/clients/saver_blobs.h"
#include "navigation/tree_view.h"
#include "tests/support/sandbox.h"
#include "tools/fuzz/fuzz_targets.h"
#include "viewer/view/viewer_view.h"

namespace g_t::fuzz {

namespace {

constexpr uint64_t whole_file_every = 64;

using texts_t = std::vector<std::wstring>;

bytes_t path_list(const texts_t& texts) {
  bytes_t out;
  append_path_list_blob(out, texts);
  return out;
}

// One store: its file, its seeds, and its two readers giving what they read as texts.
struct store_kind_t {
  const char* name;
  const wchar_t* file;
  std::function<std::vector<seed_t>()> seeds;
  // The bytes reader: whether the bytes were taken whole, and what was read.
  std::function<bool(const bytes_t&, texts_t&)> read_bytes;
  // The start-up read of a file: whether the store may be saved, and what it holds.
  std::function<bool(const std::wstring&, texts_t&)> read_file;
};

texts_t cm_texts(const std::vector<viewer_view_t::cursor_memory_entry_t*>& entries) {
  texts_t out;
  for (auto* e : entries) {
    out.push_back(e->folder_key + L"|" + e->unique_path + L"|" + e->file_name + (e->search ? L"|1" : L"|0"));
    delete e;
  }
  return out;
}

texts_t bm_texts(const std::vector<viewer_view_t::bookmark_t*>& list) {
  texts_t out;
  for (auto* b : list) {
    out.push_back(b->text);
    delete b;
  }
  return out;
}

const store_kind_t pin_kind = {
    "pin_bin", L"pin.bin",
    [] {
      return std::vector<seed_t>{fixture_seed(L"pin_three.bin"), {"one", path_list({L"C:\\windows"})},
                                 {"none", path_list({})}};
    },
    [](const bytes_t& b, texts_t& out) {
      bool whole = false;
      tree_view_t::read_pin_texts(b.data(), b.size(), out, &whole);
      for (const std::wstring& t : out)
        if (t.empty()) throw failure_t("an empty pin text was kept");
      return whole;
    },
    [](const std::wstring& file, texts_t& out) {
      tree_view_t::pined_paths_t list(file);
      for (const tree_view_t::pin_t* entry : list.entries) out.push_back(entry->text);
      return list.savable;
    },
};

const store_kind_t cm_kind = {
    "viewer_cm_bin", L"viewer_cm.bin",
    [] { return std::vector<seed_t>{fixture_seed(L"cm_two.bin"), fixture_seed(L"cm_cut_entry.bin")}; },
    [](const bytes_t& b, texts_t& out) {
      std::vector<viewer_view_t::cursor_memory_entry_t*> entries;
      bool whole = false;
      viewer_view_t::read_cursor_memory(b.data(), b.size(), &entries, &whole);
      // No entry starts past the data: a count is only a claim.
      if (entries.size() > b.size()) throw failure_t("more entries than bytes");
      out = cm_texts(entries);
      return whole;
    },
    [](const std::wstring& file, texts_t& out) {
      std::vector<viewer_view_t::cursor_memory_entry_t*> entries;
      bool savable = viewer_view_t::load_cursor_memory(file, &entries);
      out = cm_texts(entries);
      return savable;
    },
};

const store_kind_t bm_kind = {
    "viewer_bm_bin", L"viewer_bm.bin",
    [] {
      return std::vector<seed_t>{fixture_seed(L"bm_two.bin"), {"one", path_list({L"C:\\comics\\001.png"})}};
    },
    [](const bytes_t& b, texts_t& out) {
      std::vector<viewer_view_t::bookmark_t*> list;
      bool whole = false;
      viewer_view_t::read_bookmarks(b.data(), b.size(), &list, &whole);
      out = bm_texts(list);
      return whole;
    },
    [](const std::wstring& file, texts_t& out) {
      std::vector<viewer_view_t::bookmark_t*> list;
      bool savable = viewer_view_t::load_bookmarks(file, &list);
      out = bm_texts(list);
      return savable;
    },
};

class store_file_target_t : public target_t {
 public:
  explicit store_file_target_t(const store_kind_t& kind) : kind_(kind) {}

  std::string name() const override { return kind_.name; }
  void open() override {
    box_ = std::make_unique<test::sandbox_t>("fz_store");
    box_->make_user_dir();
    count_ = 0;
  }
  std::vector<seed_t> seeds() override { return kind_.seeds(); }

  verdict_t run(const bytes_t& input) override {
    texts_t read;
    bool whole = kind_.read_bytes(input, read);
    if (count_++ % whole_file_every == 0) read_whole_file(input, whole, read);
    return whole ? verdict_t::accepted : verdict_t::refused;
  }

  void close() override { box_.reset(); }

 private:
  void read_whole_file(const bytes_t& input, bool whole, const texts_t& read) const {
    const std::wstring file = box_->user_dir() + kind_.file, bad = file + L".bad";
    ::DeleteFileW(bad.c_str());
    if (!write_file(file, input)) throw failure_t("the input file could not be written");
    texts_t held;
    if (!kind_.read_file(file, held)) throw failure_t("a file that could be read was kept from saving");
    if (held != read) throw failure_t("the start-up read took the file otherwise than its reader");
    if (whole) {
      if (read_file(file) != input || file_exists(bad)) throw failure_t("a file read whole was changed or moved");
    } else if (file_exists(file) || read_file(bad) != input) {
      throw failure_t("a file not read whole was not moved aside whole");
    }
  }

  const store_kind_t& kind_;
  uint64_t count_ = 0;
  std::unique_ptr<test::sandbox_t> box_;
};

}  // namespace

std::unique_ptr<target_t> make_pin_bin_target() { return std::make_unique<store_file_target_t>(pin_kind); }
std::unique_ptr<target_t> make_viewer_cm_bin_target() { return std::make_unique<store_file_target_t>(cm_kind); }
std::unique_ptr<target_t> make_viewer_bm_bin_target() { return std::make_unique<store_file_target_t>(bm_kind); }

}  // namespace g_t::fuzz
