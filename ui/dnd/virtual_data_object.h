// The data object of archive members: one virtual file per member ("FileGroupDescriptorW" and
// "FileContents"), or the members extracted into the file cache (CF_HDROP) for a consumer that asks
// only for that. UI thread.
#pragma once
#include <string>

#include "ui/dnd/data_object.h"

namespace g_t {

// Answered only by virtual_data_object_t.
// {B2DFA02E-AA5D-4040-BB86-D745B8E9D2C4}
inline constexpr GUID IID_virtual_data_object = {
    0xB2DFA02E, 0xAA5D, 0x4040, {0xBB, 0x86, 0xD7, 0x45, 0xB8, 0xE9, 0xD2, 0xC4}};

class virtual_data_object_t : public data_object_base_t {
 public:
  // Offers "FileGroupDescriptorW", "FileContents" and CF_HDROP, in this order; asynchronous.
  virtual_data_object_t();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;

  // Adds `path` as virtual files: a folder adds every file below it, each named from `name_offset` of
  // its path text on, so that the files keep the dragged folder's name and the path below it.
  void add_file(path_t* path, int name_offset);
  // The name a consumer sees for file `index`: its path text from its name offset, or "file %d%s"
  // with its index and extension when that is 260 characters or longer.
  std::wstring descriptor_name(int index) const;

  std::vector<int> name_offsets;
  std::vector<path_t*> files;  // owned, in descriptor order
  bool hdrop_allowed = true;   // cleared by the first request for the descriptors or a file's contents
  CLIPFORMAT cf_file_group_descriptor;
  CLIPFORMAT cf_file_contents;

 private:
  ~virtual_data_object_t() override;
  HRESULT get_descriptors(STGMEDIUM* medium);
  HRESULT get_contents(LONG index, STGMEDIUM* medium);
  HRESULT get_hdrop(STGMEDIUM* medium);
};

}  // namespace g_t
