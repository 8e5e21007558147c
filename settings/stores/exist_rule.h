// Whether an entry of a store still names something on disk, as the managers' existence check decides
// it. Any thread.
#pragma once
#include <string>

namespace g_t {

// Empty texts, texts without a backslash and UNC paths (never touched, so an unreachable server costs
// nothing) exist; so does an existing file or folder. Otherwise the nearest existing ancestor decides:
// a file (an archive holding the entry) means it exists, a folder or no ancestor at all that it is gone.
bool entry_exists(const std::wstring& text);

}  // namespace g_t
