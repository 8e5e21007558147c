// A private program folder and application name for one test, so that names of pipes, mutexes,
// windows and the per-user folder never collide with another test or a running program.
#pragma once
#include <windows.h>

#include <string>

namespace g_t::test {

class sandbox_t {
 public:
  // `label` becomes part of the application name; keep it short and ASCII.
  explicit sandbox_t(const std::string& label);
  ~sandbox_t();
  sandbox_t(const sandbox_t&) = delete;
  sandbox_t& operator=(const sandbox_t&) = delete;

  const std::wstring& dir() const { return dir_; }          // program folder, trailing backslash
  // The program folder as the file system's paths are made from it: no long-path prefix, no trailing
  // backslash.
  std::wstring plain_dir() const;
  const std::wstring& app_name() const { return app_name_; }
  std::wstring user_dir() const;                            // "%APPDATA%\<app name>\"
  std::wstring temp_dir() const;                            // the programs' temporary folder
  void make_user_dir() const;

  // Copies a program built beside the tests (for example L"velkin_player_x86.exe") into the folder
  // and returns its full path there.
  std::wstring install(const std::wstring& exe_name) const;

  // Installs the main program with the helper programs it starts; returns the main program's path.
  std::wstring install_main_program() const;
  // The same with the programs that play (the playback process, the renderer, the .NET host).
  std::wstring install_main_program_and_playback() const;
  // A "config.ini" in the user folder that sends the main program's sound to the session's "Wasapi: "
  // output, through the renderer program; further keys are the caller's.
  void use_wasapi_output() const;

  // Writes "app_name.ini" with raw file bytes; by default the sandbox's own name.
  void write_app_name_ini(const std::string& bytes) const;

 private:
  std::wstring dir_;
  std::wstring app_name_;
};

// Removes a folder and everything under it; true when it is gone.
bool remove_tree(const std::wstring& dir);

// Whole file as bytes; empty when missing.
std::string read_file_bytes(const std::wstring& path);
void write_file_bytes(const std::wstring& path, const std::string& bytes);
// Whether the file holds `text` in UTF-16, as the state files keep names.
bool file_holds_text(const std::wstring& path, const std::wstring& text);

std::wstring widen(const std::string& s);

}  // namespace g_t::test
