// Test helpers around a real saver process: its state files, leftovers and exit.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "core/base/handles.h"
#include "tests/support/sandbox.h"

namespace g_t::test {

// The state file names in kind order.
extern const wchar_t* const state_files[5];

// The sandbox's saver pipe name.
std::wstring saver_pipe_name(const sandbox_t& box);

// A handle to wait on a process by id (null when it is gone already).
handle_t open_process(DWORD pid);

// Waits up to `ms` for the process to end; true with its exit code in `code`.
bool wait_exit(const handle_t& process, DWORD ms, DWORD* code = nullptr);

// Names of the ".tmp" files in the sandbox's per-user folder.
std::vector<std::wstring> tmp_files(const sandbox_t& box);

bool file_exists(const std::wstring& path);

std::string bytes_of(const std::vector<uint8_t>& v);

}  // namespace g_t::test
