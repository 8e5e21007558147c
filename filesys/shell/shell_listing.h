// What every listing of shell children asks of the shell, and the folder test of attribute bits.
// Any thread.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <cstdint>

namespace g_t {

// Every child, hidden ones too, folders inside compressed folders and libraries flattened.
constexpr SHCONTF all_children = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN | SHCONTF_STORAGE |
                                 SHCONTF_FASTITEMS | SHCONTF_FLATLIST;
// The attribute bits that the naming rule and the listings read.
constexpr uint32_t naming_attributes = SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_STREAM | SFGAO_LINK | SFGAO_STORAGE;

inline bool is_folder_attr(uint32_t attributes) { return (attributes & (SFGAO_FOLDER | SFGAO_STORAGE)) != 0; }

}  // namespace g_t
