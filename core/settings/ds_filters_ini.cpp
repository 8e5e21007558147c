// "ds_filters.ini": the DirectShow filter profiles, read as a whole and written in full. UI thread.
#include <algorithm>

#include "core/base/thread_record.h"
#include "core/settings/config_params.h"
#include "core/settings/ini_file.h"

namespace g_t {

namespace {

const wchar_t section[] = L"ds_filters";
constexpr int ds_filters_ver = 1;  // written for the record; reading does not look at it

std::wstring name_key(int i) { return indexed_key(L"name[%d]", i); }
std::wstring size_key(int i) { return indexed_key(L"size[%d]", i); }
std::wstring filter_key(int i, int j) { return indexed_key(L"filter[%d][%d]", i, j); }

// Deletes filter keys of profile `i` from `j` on while they exist.
void remove_filters_from(const ini_file_t& f, int i, int j) {
  for (; f.has_key(section, filter_key(i, j).c_str()); ++j) f.remove(section, filter_key(i, j).c_str());
}

}  // namespace

void config_params_t::read_ds_filters() {
  TRACE_ENTER();
  lock_t lock(&cs_);
  ds_filters.clear();
  ini_file_t f(dir_ + L"ds_filters.ini");
  int count = read_list_size(f, section, L"size");
  for (int i = 0; i < count; ++i) {
    auto profile = std::make_unique<ds_filter_t>();
    profile->name = f.read_text(section, name_key(i).c_str(), L"");
    int filters = read_list_size(f, section, size_key(i).c_str());
    for (int j = 0; j < filters; ++j) profile->filters.push_back(f.read_text(section, filter_key(i, j).c_str(), L""));
    ds_filters.push_back(std::move(profile));
  }
}

void config_params_t::write_ds_filters() {
  TRACE_ENTER();
  if (!ds_filters_writable_) return;
  ini_file_t f(dir_ + L"ds_filters.ini");
  f.create_with_bom();
  f.write_int(section, L"ver", ds_filters_ver);
  f.write_int(section, L"size", int(ds_filters.size()));
  for (int i = 0; i < int(ds_filters.size()); ++i) {
    const ds_filter_t& p = *ds_filters[i];
    f.write_text(section, name_key(i).c_str(), p.name.c_str());
    f.write_int(section, size_key(i).c_str(), int(p.filters.size()));
    for (int j = 0; j < int(p.filters.size()); ++j) f.write_text(section, filter_key(i, j).c_str(), p.filters[j].c_str());
    remove_filters_from(f, i, int(p.filters.size()));
  }
  // Profiles of a longer list from before go with all their keys.
  for (int i = int(ds_filters.size()); f.has_key(section, name_key(i).c_str()); ++i) {
    f.remove(section, name_key(i).c_str());
    f.remove(section, size_key(i).c_str());
    remove_filters_from(f, i, 0);
  }
  f.flush();
}

}  // namespace g_t
