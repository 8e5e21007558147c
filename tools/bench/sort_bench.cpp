// Sort benchmark: natural order of generated file names, the parallel sort against std::stable_sort on
// one thread with the same comparison. Usage: sort_bench [count] [rounds]. Main thread only.
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "core/threads/natural_compare.h"
#include "core/threads/para.h"
#include "core/threads/sort.h"

namespace {

// Both sorts move pointers to these, never the items. The name is borrowed from a string in
// `names`, which must outlive the items.
struct item_t {
  const wchar_t* name;
};

// A linear congruential generator, wrapping modulo 2^64. The low bits of such a state repeat after
// short periods, so the result is taken from the top 31. `n` must not be 0.
struct lcg_t {
  uint64_t state;
  unsigned next(unsigned n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>(state >> 33) % n;
  }
};

// Names in the shapes a media folder holds: camera numbering, tracks, dates, versions, copies.
std::vector<std::wstring> make_names(int count) {
  static const wchar_t* const words[] = {L"intro", L"Night Drive", L"sunrise", L"Outro", L"theme",
                                         L"live at home", L"demo", L"Remix"};
  // The fixed seed makes runs of one build sort the same names. Where a call below draws several
  // numbers, the compiler chooses their order, so another compiler may give other names.
  lcg_t rng{12345};
  std::vector<std::wstring> names;
  names.reserve(count);
  wchar_t buf[128];
  for (int i = 0; i < count; ++i) {
    switch (rng.next(7)) {
      // Only 10,000 names are possible here, while a million items send about 143,000 to this
      // case, so the input holds many equal names.
      case 0: swprintf(buf, 128, L"IMG_%04u.JPG", rng.next(10000)); break;
      case 1: swprintf(buf, 128, L"DSC%05u.jpg", rng.next(100000)); break;
      case 2: swprintf(buf, 128, L"%02u %ls.mp3", rng.next(30) + 1, words[rng.next(8)]); break;
      case 3: swprintf(buf, 128, L"Photo %u (%u).png", rng.next(2000), rng.next(12)); break;
      case 4:
        swprintf(buf, 128, L"%04u-%02u-%02u %02u.%02u.%02u.mp4", 2000 + rng.next(25), rng.next(12) + 1,
                 rng.next(28) + 1, rng.next(24), rng.next(60), rng.next(60));
        break;
      case 5: swprintf(buf, 128, L"report v%u.%u.%u.docx", rng.next(5), rng.next(20), rng.next(200)); break;
      default: swprintf(buf, 128, L"file%u", rng.next(1000000)); break;
    }
    names.push_back(buf);
  }
  return names;
}

double seconds_since(const LARGE_INTEGER& start) {
  LARGE_INTEGER now, frequency;
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&frequency);
  // The cast comes before the division, which would otherwise drop the fraction of a second.
  return static_cast<double>(now.QuadPart - start.QuadPart) / frequency.QuadPart;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int count = argc > 1 ? _wtoi(argv[1]) : 1000000;
  int rounds = argc > 2 ? _wtoi(argv[2]) : 3;
  // _wtoi gives 0 for text that is not a number, so such arguments end here too.
  if (count < 2 || rounds < 1) {
    std::fprintf(stderr, "usage: sort_bench [count >= 2] [rounds >= 1]\n");
    return 2;
  }
  std::vector<std::wstring> names = make_names(count);
  std::vector<item_t> items(count);
  // Taken only once `names` is complete: growing it could move the strings and leave these
  // pointers dangling.
  for (int i = 0; i < count; ++i) items[i].name = names[i].c_str();
  std::vector<item_t*> original(count);
  for (int i = 0; i < count; ++i) original[i] = &items[i];
  auto less = [](const item_t* a, const item_t* b) { return g_t::natural_compare(a->name, b->name) < 0; };

  std::printf("%d names, natural order, %d processors, best of %d rounds\n", count, g_t::para_t::inst().count,
              rounds);
  double best_parallel = 1e30, best_single = 1e30;
  std::vector<item_t*> parallel, single;
  for (int round = 0; round < rounds; ++round) {
    // Each round starts from the same unsorted order, copied before the clock starts.
    parallel = original;
    LARGE_INTEGER start;
    ::QueryPerformanceCounter(&start);
    g_t::sort_t::inst().sort(reinterpret_cast<void**>(parallel.data()), count, 0, g_t::sort_t::mode_name_ascending);
    // The fastest round counts, as other work on the machine can only add time.
    best_parallel = std::min(best_parallel, seconds_since(start));

    single = original;
    ::QueryPerformanceCounter(&start);
    std::stable_sort(single.begin(), single.end(), less);
    best_single = std::min(best_single, seconds_since(start));
  }

  for (int i = 0; i < count; ++i) {
    // Compares by name, not by pointer, so equal names may stand in either order. Only the last
    // round's results are checked.
    if (less(parallel[i], single[i]) || less(single[i], parallel[i])) {
      std::printf("orders differ at %d\n", i);
      return 1;
    }
  }
  std::printf("parallel sort (8 chunks):        %10.3f ms\n", best_parallel * 1000);
  std::printf("std::stable_sort (one thread):   %10.3f ms\n", best_single * 1000);
  // Above 1 the parallel sort is faster: 900 ms against 300 ms prints 3.00.
  std::printf("ratio single / parallel:         %8.2f\n", best_single / best_parallel);
  return 0;
}
