// Media types of our DirectShow filters: an owning AM_MEDIA_TYPE and the task-memory helpers the pin
// interfaces hand types out with. Any thread; a value is used by one thread at a time.
#pragma once
#include <windows.h>
#include <mmreg.h>
#include <strmif.h>

#include <cstdint>

namespace g_t {

// Frees what `mt` owns (format block, pUnk) and leaves it zeroed.
void free_media_type(AM_MEDIA_TYPE& mt);
// A deep copy into `dst` (which owns nothing yet); E_OUTOFMEMORY leaves `dst` without a format block.
HRESULT copy_media_type(AM_MEDIA_TYPE& dst, const AM_MEDIA_TYPE& src);
// A copy in task memory, as IEnumMediaTypes::Next hands them out; null when out of memory.
AM_MEDIA_TYPE* create_media_type(const AM_MEDIA_TYPE& src);
// Frees a type made by create_media_type (or handed out by another filter) and the block itself.
void delete_media_type(AM_MEDIA_TYPE* mt);

// Same major type, subtype, format type and format bytes.
bool same_media_type(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b);
// True when `mt` fits the partial type: every GUID the partial type leaves empty matches anything.
bool matches_partial(const AM_MEDIA_TYPE& mt, const AM_MEDIA_TYPE& partial);

// The WAVEFORMATEX of an audio type of subtype PCM with format type FORMAT_WaveFormatEx and a format
// block of at least 18 bytes; null for any other type.
const WAVEFORMATEX* pcm_wave_format(const AM_MEDIA_TYPE& mt);
// The WAVEFORMATEX of a type with format type FORMAT_WaveFormatEx and at least 18 format bytes.
const WAVEFORMATEX* wave_format_of(const AM_MEDIA_TYPE& mt);

class media_type_t {
 public:
  media_type_t();
  explicit media_type_t(const AM_MEDIA_TYPE& mt);  // a copy; ok() is false when out of memory
  media_type_t(const media_type_t& o);
  media_type_t(media_type_t&& o) noexcept;
  media_type_t& operator=(const media_type_t& o);
  media_type_t& operator=(media_type_t&& o) noexcept;
  ~media_type_t();

  // Replaces the held type by a copy of `mt`.
  HRESULT set(const AM_MEDIA_TYPE& mt);
  // Replaces the format block by a copy of `bytes`.
  HRESULT set_format(const GUID& format_type, const void* bytes, uint32_t size);
  void clear();

  bool empty() const { return mt_.majortype == GUID_NULL; }
  bool ok() const { return ok_; }
  AM_MEDIA_TYPE& get() { return mt_; }
  const AM_MEDIA_TYPE& get() const { return mt_; }
  AM_MEDIA_TYPE* operator->() { return &mt_; }
  const AM_MEDIA_TYPE* operator->() const { return &mt_; }

 private:
  AM_MEDIA_TYPE mt_;
  bool ok_ = true;
};

}  // namespace g_t
