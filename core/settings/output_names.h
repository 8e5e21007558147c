// The names under which the players and the profile editor list audio outputs: DirectShow renderers
// whose name holds "DirectSound", then both WASAPI modes of every active render endpoint. UI thread
// (COM initialised) for the listing; the merge rule on any thread.
#pragma once
#include <windows.h>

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

// The friendly names of the DirectShow filters registered under `category`, in the enumerator's order;
// filters without a readable name are left out. A failed enumerator is fatal; an empty category gives none.
std::vector<std::wstring> list_category_filter_names(const GUID& category);
// The same for the audio renderer category.
std::vector<std::wstring> list_renderer_names();
// The friendly names of the active render endpoints, in the collection's order; an endpoint whose name
// cannot be read is named by its endpoint id. A failed enumerator or listing is fatal.
std::vector<std::wstring> list_endpoint_names();
// Whether a renderer's name holds "DirectSound" in any letter case.
bool holds_direct_sound(const std::wstring& name);

// Whether two names are the same without regard to letter case.
bool same_name(const std::wstring& a, const std::wstring& b);

}  // namespace g_t
