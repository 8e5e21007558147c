// Page-file-backed sections: region sizes, which section a region comes from, release and mapping.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <vector>

#include "core/threads/memory_mapped_file.h"

namespace {

using g_t::memory_mapped_file_t;
using g_t::mmf_resource_t;

int granularity() {
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return static_cast<int>(info.dwAllocationGranularity);
}

TEST(memory_mapped_file, region_sizes_and_section_choice) {
  const int g = granularity();
  const int section = memory_mapped_file_t::min_section_size;
  struct {
    const char* label;
    int request;
    int size;
    int section;  // index of the section in creation order
    int offset;
  } cases[] = {
      {"1 byte", 1, g, 0, 0},
      {"1 byte more", 1, g, 0, g},
      {"exactly the remaining room", section - 2 * g, section - 2 * g, 0, 2 * g},
      {"1 byte when the section is full", 1, g, 1, 0},
      {"one byte more than a section", section + 1, section + g, 2, 0},
      {"1 byte: the last section is full, an older one's room is not looked at", 1, g, 3, 0},
      {"exactly one granularity", g, g, 3, g},
      {"one byte over a granularity", g + 1, 2 * g, 3, 2 * g},
  };
  memory_mapped_file_t mmf;
  std::map<memory_mapped_file_t::entry_t*, int> sections;
  std::vector<mmf_resource_t> regions;
  for (auto& c : cases) {
    mmf_resource_t r = mmf.alloc(c.request);
    ASSERT_NE(r.entry, nullptr) << c.label;
    sections.emplace(r.entry, static_cast<int>(sections.size()));
    EXPECT_EQ(sections[r.entry], c.section) << c.label;
    EXPECT_EQ(r.size, c.size) << c.label;
    EXPECT_EQ(r.offset, c.offset) << c.label;
    EXPECT_EQ(r.view, nullptr) << c.label;
    regions.push_back(r);
  }
  EXPECT_EQ(mmf.entries.size(), 4u);
  for (auto& r : regions) r.release();
  EXPECT_TRUE(mmf.entries.empty());
}

TEST(memory_mapped_file, requests_that_are_not_positive_get_an_empty_region) {
  memory_mapped_file_t mmf;
  for (int size : {0, -1, -65536}) EXPECT_EQ(mmf.alloc(size).entry, nullptr) << size;
  EXPECT_TRUE(mmf.entries.empty());
}

TEST(memory_mapped_file, regions_of_one_section_hold_their_own_bytes) {
  memory_mapped_file_t mmf;
  mmf_resource_t a = mmf.alloc(1000), b = mmf.alloc(1000);
  ASSERT_EQ(a.entry, b.entry);
  {
    mmf_resource_t::mapper_t ma(&a), mb(&b);
    ASSERT_NE(ma.view, nullptr);
    ASSERT_NE(mb.view, nullptr);
    std::memset(ma.view, 0xA1, a.size);
    std::memset(mb.view, 0xB2, b.size);
  }
  EXPECT_EQ(a.view, nullptr);  // the mapper unmapped it
  {
    mmf_resource_t::mapper_t ma(&a);
    auto* bytes = static_cast<unsigned char*>(ma.view);
    EXPECT_EQ(bytes[0], 0xA1);
    EXPECT_EQ(bytes[a.size - 1], 0xA1);
  }
  a.release();
  b.release();
}

TEST(memory_mapped_file, releasing_the_last_region_closes_its_section) {
  memory_mapped_file_t mmf;
  mmf_resource_t a = mmf.alloc(1), b = mmf.alloc(1);
  a.release();
  EXPECT_EQ(a.entry, nullptr);
  EXPECT_EQ(mmf.entries.size(), 1u);  // b still holds the section
  a.release();                        // an empty region: nothing happens
  EXPECT_EQ(mmf.entries.size(), 1u);
  EXPECT_EQ(a.map(), nullptr);
  { mmf_resource_t::mapper_t m(&a); EXPECT_EQ(m.view, nullptr); }
  b.release();
  EXPECT_TRUE(mmf.entries.empty());
}

TEST(memory_mapped_file, the_process_wide_allocator_hands_out_regions) {
  mmf_resource_t r = memory_mapped_file_t::inst().alloc(4096);
  ASSERT_NE(r.entry, nullptr);
  EXPECT_EQ(r.entry->owner, &memory_mapped_file_t::inst());
  r.release();
}

}  // namespace
