// The saver's kept blobs and the writing of the state files: stored by the main thread, written by the
// flush thread every 180 s, by the session window's thread when the session ends and by the main thread
// once more when the pipe ends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace g_t::saver {

// Sets the per-user folder the state files go to; call once before anything else here.
void init_store(const std::wstring& user_dir);

// Makes `incoming` the newest blob of `kind` (0 to 4). The buffers are swapped, so `incoming` comes
// back holding the older blob's storage for reuse: a message that fits it costs no allocation.
void store_blob(uint32_t kind, std::vector<uint8_t>& incoming);

// Writes every non-empty blob through its ".tmp" file over its ".bin" file. A blob that cannot be
// written is kept for the next flush unless a newer one arrived meanwhile. True when none is left.
bool flush_blobs();

// The flush thread: flushes at once, then every 180 s.
void start_flush_thread();

// The end of the pipe: waits for a write under way, writes what is held (retrying a locked file
// for a while), then ends the process with the normal exit and code 0.
[[noreturn]] void flush_and_exit();

}  // namespace g_t::saver
