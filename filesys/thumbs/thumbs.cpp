// The thumbnail of an item and its four routes: the thumbnail cache, the shell (through the plug-in
// host), the item's own picture and the first pictures of an archive; slow ones are stored in the
// cache. Loader threads and the player's thumbnail thread, several at once, without `cs` held.
#include <windows.h>
#include <timeapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdlib>

#include "core/base/text_utils.h"
#include "core/clients/sandbox.h"
#include "core/settings/config_params.h"
#include "filesys/archives/archive_listing.h"
#include "filesys/thumbs/thumb_cache_t.h"

namespace g_t {

namespace {

// Elapsed milliseconds since `start` (timeGetTime).
int since(DWORD start) { return static_cast<int>(::timeGetTime() - start); }

}  // namespace

thumb_cache_t* filesys_t::thumb_cache() { return thumbs ? thumbs : thumb_cache_t::inst(); }

int filesys_t::thumb_setting(bool archive) {
  config_params_t* settings = config_params_t::inst();
  return archive ? settings->thumb_archive_time : settings->thumb_thumb_time;
}

int64_t filesys_t::thumb_time(path_t* path) {
  uint64_t created = 0, accessed = 0, written = 0;
  get_file_time(path, &created, &accessed, &written);
  return static_cast<int64_t>(written);
}

void filesys_t::store_thumb(path_t* path, const wchar_t* key, const BITMAPINFOHEADER* dib, bool png) {
  HGLOBAL encoded = encode_thumb(dib, 0, png);
  if (!encoded) return;
  const SIZE_T size = ::GlobalSize(encoded);
  if (const void* bytes = ::GlobalLock(encoded)) {
    thumb_cache()->add_thumb(key, bytes, static_cast<int32_t>(size), 0, thumb_time(path));
    ::GlobalUnlock(encoded);
  }
  ::GlobalFree(encoded);
}

mmf_resource_t filesys_t::thumb_of_picture(path_t* path, const void* pixels, int pixel_size, const BITMAPINFO* info,
                                           int info_size, int width, int max_height, const wchar_t* key, bool store) {
  if (!store) return create_bitmap(pixels, pixel_size, info, info_size, width, max_height);
  // Stored once at a size that serves every thumbnail size the views ask for.
  const int limit = std::min<int>(info->bmiHeader.biWidth, 1024);
  mmf_resource_t result = create_bitmap(pixels, pixel_size, info, info_size, limit, 4 * limit);
  if (result.entry) {
    mmf_resource_t::mapper_t map(&result);
    if (map.view) store_thumb(path, key, static_cast<const BITMAPINFOHEADER*>(map.view), false);
  }
  return result;
}

void* filesys_t::get_picture(const char* name, void* data, int size, BITMAPINFO** info, int* info_size,
                             int* pixel_size) {
  *info = nullptr;
  *info_size = *pixel_size = 0;
  if (!data || size <= 0) return nullptr;
  return host_pool()->get_picture(calling_window(), name, data, size, info, info_size, pixel_size);
}

mmf_resource_t filesys_t::get_thumb(path_t* path, int width, int max_height, int* w, int* h, bool use_cache) {
  *w = *h = 0;
  if (path->kind != 0) path->everything_parse();
  path_t target;
  path_t* item = path;
  if (path->is_pl_item) {
    if (!get_pl_entry_target(path, target)) return {};
    item = &target;
  }
  path_t link_target;
  if ((item->attributes & SFGAO_LINK) && expand_link(&link_target, item)) item = &link_target;
  const std::wstring key = get_unique_path(item);
  if (use_cache) {
    mmf_resource_t cached = get_thumb_cache(item, width, max_height, key.c_str(), w, h);
    if (cached.entry) return cached;
  }
  mmf_resource_t result = get_thumb_sf(item, width, key.c_str(), w, h, use_cache);
  if (!result.entry) result = get_thumb_susie_import(item, width, max_height, key.c_str(), w, h, use_cache);
  if (!result.entry) result = get_thumb_susie_archive(item, width, max_height, key.c_str(), w, h, use_cache);
  return result;
}

mmf_resource_t filesys_t::get_thumb_cache(path_t* path, int width, int max_height, const wchar_t* key, int* w,
                                          int* h) {
  int32_t size = 0, type = -1;
  void* bytes = thumb_cache()->get_thumb(key, &size, &type, thumb_time(path));
  if (!bytes) return {};
  BITMAPINFO header = {};
  void* pixels = type == 0 || type == 1 ? get_picture_wic(bytes, size, &header.bmiHeader) : nullptr;
  std::free(bytes);
  if (!pixels) return {};
  *w = header.bmiHeader.biWidth;
  *h = header.bmiHeader.biHeight;
  mmf_resource_t result = create_bitmap(pixels, static_cast<int>(header.bmiHeader.biSizeImage), &header,
                                        sizeof header, width, max_height);
  std::free(pixels);
  return result;
}

mmf_resource_t filesys_t::get_thumb_sf(path_t* path, int width, const wchar_t* key, int* w, int* h, bool use_cache) {
  const DWORD start = ::timeGetTime();
  const ITEMIDLIST* list = path->is_archive_member() ? nullptr : path->get_idl();
  if (!list) return {};
  int dib_size = 0;
  BITMAPINFO* dib = host_pool()->get_thumb_sf(calling_window(), const_cast<ITEMIDLIST*>(list), &dib_size);
  if (!dib) return {};
  *w = dib->bmiHeader.biWidth;
  *h = dib->bmiHeader.biHeight;
  mmf_resource_t result = extract_bmp_thumb_cache(path, width, dib, dib_size, start, key, use_cache);
  std::free(dib);
  return result;
}

mmf_resource_t filesys_t::get_thumb_susie_import(path_t* path, int width, int max_height, const wchar_t* key, int* w,
                                                 int* h, bool use_cache) {
  const std::wstring name = get_filename_link(path);
  if (!is_susie_import_fast(name.c_str())) return {};
  const DWORD start = ::timeGetTime();
  int size = 0;
  void* data = get_file_data(path, &size);
  BITMAPINFO* info = nullptr;
  int info_size = 0, pixel_size = 0;
  void* pixels = get_picture(wide_to_ansi(name.c_str()).c_str(), data, size, &info, &info_size, &pixel_size);
  std::free(data);
  if (!pixels) return {};
  *w = info->bmiHeader.biWidth;
  *h = info->bmiHeader.biHeight;
  const bool store = use_cache && *key && since(start) >= thumb_setting(path->is_archive_member());
  mmf_resource_t result = thumb_of_picture(path, pixels, pixel_size, info, info_size, width, max_height, key, store);
  std::free(pixels);
  std::free(info);
  return result;
}

mmf_resource_t filesys_t::get_thumb_susie_archive(path_t* path, int width, int max_height, const wchar_t* key,
                                                  int* w, int* h, bool use_cache) {
  const DWORD start = ::timeGetTime();
  if (path->container_len == 0) return {};
  if (thumb_archive_ignore_exts.has_ext_of(get_filename(path).c_str())) return {};
  cache_entry_t* cache = nullptr;
  file_info_entry_t* got = nullptr;
  std::string container;
  std::wstring inside;
  if (!expand(path, &cache, &got, &container, &inside, true)) return {};
  listing_ref_t listing(got);
  if (!listing) return {};
  const int64_t item_time = thumb_time(path);
  int tried = 0;
  for (const archive_member_t* member : listing->members) {
    const wchar_t* name = member_name(*member);
    if (!is_parent(inside.c_str(), name)) continue;
    if (tried++ == 8) break;
    // The member's path below the item, folders between included, so that members of the same name
    // in different folders are told apart.
    path_t member_path;
    member_path.path = path->path;
    member_path.path.append(L"\\");
    member_path.path.append(inside.empty() ? name : name + inside.size() + 1);
    member_path.idl = path->idl;
    member_path.container_len = path->container_len;
    member_path.disp_name.assign(member->filename.c_str());
    member_path.attributes = SFGAO_READONLY | SFGAO_CANLINK | SFGAO_CANCOPY | method_bits(*member);
    const std::wstring member_key = get_unique_path(&member_path);

    if (use_cache && !member_key.empty()) {
      mmf_resource_t hit = get_thumb_cache(&member_path, width, max_height, member_key.c_str(), w, h);
      if (hit.entry) {
        const int elapsed = since(start);
        if (elapsed >= std::min(thumb_setting(false), thumb_setting(true)) && *key) {
          int32_t size = 0, type = -1;
          if (void* bytes = thumb_cache()->get_thumb(member_key.c_str(), &size, &type, item_time)) {
            if (elapsed >= thumb_setting(type == 1)) thumb_cache()->add_thumb(key, bytes, size, type, item_time);
            std::free(bytes);
          }
        }
        return hit;
      }
    }
    if (!is_susie_import_fast(member->filename.c_str())) continue;
    int size = 0;
    void* data = host_pool()->get_file(calling_window(), container.c_str(), static_cast<int>(member->position), &size,
                                       listing->plugin_info.c_str(), (path->attributes & ATTR_SEVEN_ZIP) != 0);
    BITMAPINFO* info = nullptr;
    int info_size = 0, pixel_size = 0;
    void* pixels = get_picture(member->name_ansi.c_str(), data, size, &info, &info_size, &pixel_size);
    std::free(data);
    if (!pixels) continue;
    *w = info->bmiHeader.biWidth;
    *h = info->bmiHeader.biHeight;
    const bool store = use_cache && *key && since(start) >= thumb_setting(true);
    mmf_resource_t result = thumb_of_picture(path, pixels, pixel_size, info, info_size, width, max_height, key, store);
    std::free(pixels);
    std::free(info);
    if (result.entry) return result;
  }
  return {};
}

}  // namespace g_t
