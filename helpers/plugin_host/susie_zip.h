// The built-in archive adapter: ZIP archives listed and extracted by the outside helper program
// "velkin_player_dot_net_host.exe" over the pipe application name + "_dot_net_host", of which this
// host is the server. Request thread only.
#pragma once
#include "core/base/handles.h"
#include "helpers/plugin_host/susie.h"

namespace g_t {

class susie_zip_t : public susie_t {
 public:
  // Helper requests.
  static constexpr int32_t request_list = 1;
  static constexpr int32_t request_extract = 2;
  // The most members a listing may announce: their records must fit one 32-bit byte count.
  static constexpr int32_t max_members = 0x7FFFFFFF / 836 - 1;

  susie_zip_t();   // opens (or creates, not owned) the start mutex that every host shares
  ~susie_zip_t() override;  // ends the helper program
  susie_zip_t(const susie_zip_t&) = delete;
  susie_zip_t& operator=(const susie_zip_t&) = delete;

  int GetPluginInfo(int index, char* buffer, int length) override;
  int IsSupported(const char* name, uintptr_t dw) override;
  int GetPictureInfo(const char*, intptr_t, unsigned, susie_picture_info_t*) override { return 1; }
  int GetPicture(const char*, intptr_t, unsigned, HLOCAL*, HLOCAL*, susie_progress_t, intptr_t) override { return 1; }
  // Lists the archive at `input` (always a path); the length and the flag are not used.
  int GetArchiveInfo(const char* input, intptr_t length, unsigned flag, HLOCAL* out) override;
  int GetFileInfo(const char*, intptr_t, const char*, unsigned, susie_file_info_t*) override { return 0; }
  // Extracts the member at `position` into a new local-memory block stored at `dest` (an HLOCAL*),
  // whatever the flag says.
  int GetFile(const char* input, intptr_t position, char* dest, unsigned flag, susie_progress_t progress,
              intptr_t data) override;
  int ConfigurationDlg(HWND, int) override { return -1; }
  std::wstring name() override { return L"built-in ZIP"; }
  bool is_image() override { return false; }

 private:
  // Ends a running helper and starts a new one on a new pipe instance; false when it could not be
  // started or ended before it connected.
  bool restart_helper();
  void end_helper();
  bool connect_helper();
  bool send_request(int32_t code, const char* path, const int32_t* position);
  // Moves all `count` bytes over the helper pipe; false when the pipe broke first.
  bool transfer(bool write, void* bytes, size_t count);
  bool write_whole(const void* bytes, size_t count) { return transfer(true, const_cast<void*>(bytes), count); }
  bool read_whole(void* bytes, size_t count) { return transfer(false, bytes, count); }

  handle_t process_;
  file_handle_t pipe_;
  handle_t start_mutex_;
  handle_t io_event_;  // completion of the pipe's overlapped transfers
};

}  // namespace g_t
