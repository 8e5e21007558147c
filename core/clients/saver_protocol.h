// Message kinds and names of the saver pipe, shared by the main program's link and the saver process.
#pragma once
#include <cstdint>

namespace g_t {

// A message is u32 kind, u32 byte count, then the blob; the saver answers each with u32 1.
enum saver_kind_t : uint32_t {
  saver_playlist = 0,    // "playlist.bin"
  saver_pin = 1,         // "pin.bin"
  saver_everything = 2,  // "ev_items.bin"
  saver_viewer_cm = 3,   // "viewer_cm.bin"
  saver_viewer_bm = 4,   // "viewer_bm.bin"
};
constexpr uint32_t saver_kind_count = 5;
constexpr uint32_t saver_reply = 1;

constexpr const wchar_t* saver_pipe_suffix = L"_saver";
constexpr const wchar_t* saver_exe_name = L"velkin_player_saver.exe";

}  // namespace g_t
