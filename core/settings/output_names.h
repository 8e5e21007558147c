// The names under which the players and the profile editor list audio outputs: DirectShow renderers
// whose name holds "DirectSound", then both WASAPI modes of every active render endpoint. UI thread
// (COM initialised) for the listing; the merge rule on any thread.
#pragma once
#include <string>
#include <vector>

namespace g_t {

// Renderers (by friendly name) that hold "DirectSound" in any letter case, then "Wasapi: " + endpoint and
// "Wasapi-E: " + endpoint for each endpoint; a name already listed (without regard to case) is not
// listed again.
std::vector<std::wstring> merge_output_names(const std::vector<std::wstring>& renderers,
                                             const std::vector<std::wstring>& endpoints);

// The merge over this system's audio renderers and active render endpoints. A failed enumerator or
// endpoint listing is fatal.
std::vector<std::wstring> list_output_names();

// Whether two names are the same without regard to letter case.
bool same_name(const std::wstring& a, const std::wstring& b);

}  // namespace g_t
