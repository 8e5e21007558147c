// A list of file extensions (".zip" form) that readers test names against while another thread may
// publish a new list: each list is immutable once published, so a reader never sees one half built.
// Publishing takes the file system's lock; reading takes none. Any thread.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace g_t {

class ext_list_t {
 public:
  using list_t = std::vector<std::wstring>;

  ext_list_t();
  // Replaces the list; readers that hold the old one keep it until they are done.
  void set(list_t exts);
  std::shared_ptr<const list_t> get() const { return list_.load(); }
  // Whether the extension of `name` (from its last '.', as PathFindExtension finds it) equals an
  // entry without regard to case.
  bool has_ext_of(const wchar_t* name) const;

 private:
  std::atomic<std::shared_ptr<const list_t>> list_;
};

}  // namespace g_t
