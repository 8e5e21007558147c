// Parallel sort: every mode against a single-threaded reference, natural order, ties and common prefixes.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "core/threads/natural_compare.h"
#include "core/threads/para.h"
#include "core/threads/sort.h"

namespace {

using g_t::sort_t;

// Sorts arrays of item pointers with the parallel sort and holds the outcome against
// std::stable_sort using a plainly written comparison. An item carries a number, a name and a
// path; the mode picks the comparison and the byte offset tells the sort where the key lies. Path
// keys are read through three callbacks, which the fixture installs before a test sorts. The
// reference check accepts tied items in either order, so separate tests pin down what happens to
// ties.
struct fake_path_t {
  bool folder;
  const wchar_t* name;
  const wchar_t* text;
};

// The id is the item's position at creation, which the permutation and tie checks rely on. The
// offsets of the other members are handed to the sort as byte distances.
struct item_t {
  int id;
  int64_t number;
  const wchar_t* name;
  fake_path_t path;
};

// The callbacks receive the address of the item's path member, which is why offset_for points
// there. The registration is static and so shared by all sorts in the process.
void install_path_access() {
  sort_t::set_path_access({
      [](void* p) { return static_cast<fake_path_t*>(p)->folder; },
      [](void* p) { return static_cast<fake_path_t*>(p)->name; },
      [](void* p) { return static_cast<fake_path_t*>(p)->text; },
  });
}

// Modes 0 and 1 use the number, 2 to 5 the name, and anything else the path, including the unknown
// mode 7 used below.
int offset_for(int mode) {
  switch (mode) {
    case 0: case 1: return offsetof(item_t, number);
    case 2: case 3: case 4: case 5: return offsetof(item_t, name);
    default: return offsetof(item_t, path);
  }
}

// The intended order, written plainly: whole strings, no skipped prefix.
bool reference_precedes(int mode, const item_t* a, const item_t* b) {
  switch (mode) {
    case 0: return a->number < b->number;
    case 1: return a->number > b->number;
    case 2: return ::_wcsicmp(a->name, b->name) < 0;
    case 3: return ::_wcsicmp(a->name, b->name) > 0;
    case 4: return ::StrCmpLogicalW(a->name, b->name) < 0;
    case 5: return ::StrCmpLogicalW(a->name, b->name) > 0;
  }
  // Reached by the path modes: a folder goes before a non-folder, and the texts are compared just
  // among items of the same kind.
  if (a->path.folder != b->path.folder) return a->path.folder;
  return mode == 10 ? ::StrCmpLogicalW(a->path.name, b->path.name) < 0
                    : ::StrCmpLogicalW(a->path.text, b->path.text) < 0;
}

std::vector<item_t*> sorted(std::vector<item_t>& items, int mode) {
  // The result points into `items`, so that vector must not grow or be destroyed while the result
  // is in use.
  std::vector<item_t*> ptrs;
  for (auto& it : items) ptrs.push_back(&it);
  sort_t::inst().sort(reinterpret_cast<void**>(ptrs.data()), static_cast<int>(ptrs.size()), offset_for(mode), mode);
  return ptrs;
}

// The result holds every item once and matches a single-threaded stable sort key by key.
void expect_matches_reference(std::vector<item_t>& items, int mode, const std::string& label) {
  std::vector<item_t*> result = sorted(items, mode);
  std::vector<item_t*> reference;
  for (auto& it : items) reference.push_back(&it);
  auto less = [mode](const item_t* a, const item_t* b) { return reference_precedes(mode, a, b); };
  std::stable_sort(reference.begin(), reference.end(), less);

  std::vector<int> ids;
  for (auto* p : result) ids.push_back(p->id);
  std::sort(ids.begin(), ids.end());
  // Sorted ids must read 0, 1, 2 and so on. A lost pointer or one that appears twice breaks the
  // sequence, which the key comparison below could miss among ties.
  for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], static_cast<int>(i)) << label << ": not a permutation";
  for (size_t i = 0; i < result.size(); ++i) {
    // If neither item precedes the other, their keys tie, and either may stand at this position.
    ASSERT_FALSE(less(result[i], reference[i]) || less(reference[i], result[i]))
        << label << ": differs from the reference at " << i;
  }
}

// Random items with many ties; every path text shares the stem "C:\m\x1", which ends inside a run
// of digits, and names vary in case and leading zeros.
struct random_items_t {
  std::vector<std::wstring> names, texts;
  std::vector<item_t> items;

  random_items_t(int count, unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % n); };
    static const wchar_t* const suffixes[] = {L"", L"a", L"B", L".txt", L" (2)", L"-1"};
    for (int i = 0; i < count; ++i) {
      // Keeps one to three leading digits: 507 can become "5", "50" or "507". Short numbers make
      // ties and shared prefixes frequent.
      std::wstring digits = std::to_wstring(pick(1000)).substr(0, 1 + pick(3));
      if (pick(8) == 0) digits = L"0" + digits;
      std::wstring tail = digits + suffixes[pick(6)];
      names.push_back((pick(2) ? L"File " : L"file ") + tail);
      texts.push_back(L"C:\\m\\x1" + tail);
    }
    // A second loop, because the items keep raw pointers into the strings. Growing the vectors
    // moves the strings, and short ones hold their characters inside the string object, so
    // pointers taken earlier would dangle.
    for (int i = 0; i < count; ++i) {
      // The number has about a third as many possible values as there are items, some of them
      // negative. For count = 1000 it runs from -166 to 168.
      item_t it{i, static_cast<int64_t>(pick(count / 3 + 2)) - count / 6, names[i].c_str(),
                {pick(5) == 0, names[i].c_str(), texts[i].c_str()}};
      items.push_back(it);
    }
  }
};

constexpr int all_modes[] = {0, 1, 2, 3, 4, 5, 10, 11};

class sort_test : public ::testing::Test {
 protected:
  void SetUp() override { install_path_access(); }
};

TEST_F(sort_test, every_mode_at_sizes_0_to_9_matches_the_single_threaded_reference) {
  for (int mode : all_modes) {
    for (int count = 0; count <= 9; ++count) {
      for (unsigned seed = 1; seed <= 6; ++seed) {
        // With counts up to 9, seed * 100 + count differs for every pair, so no two inputs of a
        // mode share a random sequence.
        random_items_t r(count, seed * 100 + count);
        expect_matches_reference(r.items, mode, "mode " + std::to_string(mode) + " size " +
                                                    std::to_string(count) + " seed " + std::to_string(seed));
      }
    }
  }
}

TEST_F(sort_test, every_mode_on_large_random_inputs_matches_the_single_threaded_reference) {
  for (int mode : all_modes) {
    // The odd size 50001 can't be divided into equal halves, so runs of unequal length get merged
    // too.
    for (int count : {1000, 50001}) {
      random_items_t r(count, count + mode);
      expect_matches_reference(r.items, mode, "mode " + std::to_string(mode) + " size " + std::to_string(count));
    }
  }
}

struct entry_t {
  const wchar_t* text;
  bool folder;
};

TEST_F(sort_test, natural_order_compares_runs_of_digits_by_value) {
  struct {
    int mode;
    std::vector<entry_t> in;
    std::vector<const wchar_t*> out;
  } cases[] = {
      {4, {{L"a10"}, {L"a9"}, {L"b1"}}, {L"a9", L"a10", L"b1"}},
      {5, {{L"a10"}, {L"a9"}, {L"b1"}}, {L"b1", L"a10", L"a9"}},
      {4, {{L"File 10.txt"}, {L"file 2.txt"}, {L"file 1.txt"}}, {L"file 1.txt", L"file 2.txt", L"File 10.txt"}},
      {11, {{L"a10"}, {L"a9"}, {L"b1"}}, {L"a9", L"a10", L"b1"}},
      {11, {{L"a10"}, {L"a9"}, {L"b1", true}}, {L"b1", L"a9", L"a10"}},
      {10, {{L"b1"}, {L"a10", true}, {L"a9"}}, {L"a10", L"a9", L"b1"}},
      // The shared "x1" must not be skipped: 9 against 00 would put x100 first.
      {11, {{L"x100"}, {L"x19"}}, {L"x19", L"x100"}},
      {10, {{L"x100"}, {L"x19"}}, {L"x19", L"x100"}},
      {11, {{L"x100"}, {L"x19"}, {L"x1a"}, {L"x1"}}, {L"x1", L"x1a", L"x19", L"x100"}},
      {11, {{L"d\\v12b"}, {L"d\\v12"}, {L"d\\v120"}}, {L"d\\v12", L"d\\v12b", L"d\\v120"}},
  };
  for (auto& c : cases) {
    std::vector<item_t> items;
    for (auto& e : c.in) {
      // The same text serves as name, path name and path text, so a row of the table works with
      // any text mode.
      items.push_back({static_cast<int>(items.size()), 0, e.text, {e.folder, e.text, e.text}});
    }
    std::vector<item_t*> result = sorted(items, c.mode);
    std::vector<std::wstring> got, want(c.out.begin(), c.out.end());
    // Builds strings because comparing the raw pointers would compare addresses.
    for (auto* p : result) got.push_back(p->name);
    EXPECT_EQ(got, want) << "mode " << c.mode << " first " << std::string(want[0].begin(), want[0].end());
  }
}

std::vector<int> ids_of(const std::vector<item_t*>& v) {
  std::vector<int> ids;
  for (auto* p : v) ids.push_back(p->id);
  return ids;
}

TEST_F(sort_test, equal_keys_in_neighbouring_runs_come_out_right_run_first) {
  // Runs of single items all the way up: every merge of equal keys puts the right run first.
  for (int count : {2, 16}) {
    std::vector<item_t> items;
    std::vector<int> reversed;
    for (int i = 0; i < count; ++i) {
      items.push_back({i, 7, L"same", {false, L"n", L"t"}});
      // Inserting at the front gives the expected order directly: for two items 1, 0, and for
      // sixteen 15 down to 0. Modes 0 and 4 are thus not stable for equal keys.
      reversed.insert(reversed.begin(), i);
    }
    EXPECT_EQ(ids_of(sorted(items, 0)), reversed) << count;
    EXPECT_EQ(ids_of(sorted(items, 4)), reversed) << count;
  }
}

TEST_F(sort_test, path_modes_leave_equal_names_in_place_unless_a_folder_must_go_first) {
  std::vector<item_t> items;
  std::vector<int> in_order;
  for (int i = 0; i < 16; ++i) {
    items.push_back({i, 0, L"", {false, L"same name", L"C:\\same\\text"}});
    in_order.push_back(i);
  }
  // Unlike modes 0 and 4 above, the path modes keep sixteen equal items in input order.
  EXPECT_EQ(ids_of(sorted(items, 10)), in_order);
  EXPECT_EQ(ids_of(sorted(items, 11)), in_order);

  // The last item has the longest way to go: as the sole folder it must reach the front although
  // its name ties with the rest.
  items[15].path.folder = true;
  for (int mode : {10, 11}) EXPECT_EQ(sorted(items, mode).front()->id, 15) << mode;
}

TEST_F(sort_test, unknown_modes_change_nothing) {
  random_items_t r(50, 5);
  // Mode 7 lies in the gap between the name modes and the path modes, so the pointers must come
  // back in input order.
  std::vector<item_t*> result = sorted(r.items, 7);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(result[i]->id, i);
}

TEST_F(sort_test, sorts_started_at_once_on_pool_threads_each_come_out_right) {
  std::vector<random_items_t> sets;
  // Growing this vector moves whole sets. A move hands over the inner buffers without relocating
  // the strings, so the pointers inside the items stay valid; a copied set would still point into
  // the original.
  for (int i = 0; i < 4; ++i) sets.emplace_back(10000, 77 + i);
  std::atomic<int> next{0};
  g_t::para_t::inst().run(
      [&] {
        // The counter gives each call its own set, so no data is shared between the sorts. Indices
        // 0 to 3 become modes 2 to 5; a fifth call would run past the end of `sets`.
        int i = next++;
        expect_matches_reference(sets[i].items, all_modes[i + 2], "concurrent " + std::to_string(i));
      },
      4);
}

// "x19" and "x100" share "x1", but the 1 belongs to a number, so the length goes back to 1.
// Equality is tracked apart from length: "v2" twice gives length 1 and still counts as all equal.
TEST(common_prefix, never_ends_inside_a_run_of_digits) {
  struct {
    std::vector<const wchar_t*> names;
    int length;
    bool all_equal;
  } cases[] = {
      {{L"x19", L"x100"}, 1, false},
      {{L"abc", L"abd"}, 2, false},
      {{L"ab12", L"ab12c"}, 2, false},
      {{L"ab12x", L"ab12y"}, 2, false},  // a digit run cut at its end is given back too
      {{L"abc", L"ab"}, 2, false},
      {{L"ab", L"abc"}, 2, false},
      {{L"12", L"13"}, 0, false},
      {{L"abc", L"abc", L"abc"}, 3, true},
      {{L"v2", L"v2"}, 1, true},
      {{L"abc", L"abc", L"abd", L"abc"}, 2, false},
      {{L"", L""}, 0, true},
  };
  for (auto& c : cases) {
    // The first name starts the prefix, and each added name can shorten it or end the equality.
    g_t::common_prefix_t p(c.names[0]);
    for (size_t i = 1; i < c.names.size(); ++i) p.add(c.names[i]);
    std::wstring w = c.names[0];
    EXPECT_EQ(p.length(), c.length) << std::string(w.begin(), w.end());
    EXPECT_EQ(p.all_equal(), c.all_equal) << std::string(w.begin(), w.end());
  }
}

}  // namespace
