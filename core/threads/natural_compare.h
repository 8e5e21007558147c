// Natural name order (runs of digits compare by value) and the leading text a sort may skip; any thread.
#pragma once

namespace g_t {

// <0, 0 or >0 as `a` sorts before, with or after `b` in natural order, the order the shell shows.
int natural_compare(const wchar_t* a, const wchar_t* b);

// The leading characters that a set of names has in common, for comparing them from there on.
// The length never ends inside a run of digits: cutting "x19" and "x100" after "x1" would compare
// 9 with 00 and put "x100" first.
class common_prefix_t {
 public:
  explicit common_prefix_t(const wchar_t* first);
  void add(const wchar_t* name);

  bool all_equal() const { return all_equal_; }
  int length() const;

 private:
  const wchar_t* first_;
  int length_;
  bool all_equal_ = true;
};

}  // namespace g_t
