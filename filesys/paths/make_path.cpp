// Item paths from any text: "<Playlist>" texts, the "<Everything>" root, saved searches and their
// results, and shell items walked by display names from the desktop. The calling thread, which must
// not hold the file system's lock (the walk waits for pool threads).
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

namespace {

constexpr uint32_t walk_attributes_asked = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_STREAM | SFGAO_LINK | SFGAO_STORAGE;

void reset(path_t& out) {
  path_t empty;
  out = std::move(empty);
}

bool is_playlist_text(const wchar_t* text) {
  return _wcsicmp(text, L"<Playlist>") == 0 || _wcsnicmp(text, L"<Playlist>\\", 11) == 0;
}

bool is_bracketed(const std::wstring& part) { return part.size() >= 2 && part.front() == L'<' && part.back() == L'>'; }

bool is_folder_like(uint32_t attributes) { return (attributes & (SFGAO_FOLDER | SFGAO_STORAGE)) != 0; }

// The walk of one text through the shell namespace, component by component.
class walk_t {
 public:
  walk_t(filesys_t& fs, path_t& out) : fs_(fs), out_(out), folder_(filesys_t::tls_t::inst()->desktop) {}

  bool run(const std::vector<std::wstring>& parts) {
    for (size_t i = 0; i < parts.size(); ++i) {
      if (!folder_) {
        // Below an archive or an item that is no folder: the rest are names inside it.
        if (i == 0) return false;
        for (; i < parts.size(); ++i) append(i, parts[i].c_str());
        break;
      }
      if (!(is_bracketed(parts[i]) ? step_real(i, parts[i]) : step_child(i, parts[i]))) return false;
      enter(i + 1 == parts.size());
    }
    return true;
  }

 private:
  void append(size_t i, const wchar_t* name) {
    if (i > 0) out_.path.append(L"\\");
    out_.path.append(name);
  }

  // A search result's real path in angle brackets: the walk goes on from that item.
  bool step_real(size_t i, const std::wstring& part) {
    path_t item;
    std::wstring real = filesys_t::expand_everything_path(part.c_str());
    if (!fs_.make_path(item, real.c_str())) return false;
    if ((!item.idl.ptr && item.path.size()) || item.is_archive_member()) return false;
    folder_.reset();
    if (!item.idl.ptr || FAILED(::SHBindToParent(item.idl.get(), IID_IShellFolder, folder_.put_void(), nullptr)))
      return false;
    out_.disp_name = item.disp_name;
    append(i, part.c_str());
    out_.idl = item.idl;
    out_.attributes = item.attributes;
    if (item.container_len) out_.container_len = static_cast<uint32_t>(out_.path.size() + 1);
    return true;
  }

  // A child of the folder reached so far, named by its display name (and "<k>" for the k-th of
  // several children that show the same name).
  bool step_child(size_t i, const std::wstring& part) {
    int index = 0;
    out_.is_fs_done = 0;  // the path so far is the folder the cache asks about
    idlist_ptr_t child = fs_.get_idl_cache(&out_, part.c_str(), out_.path.c_str(), &index);
    if (!child) return false;
    SFGAOF asked = walk_attributes_asked;
    const ITEMIDLIST* item = child.get();
    if (FAILED(folder_->GetAttributesOf(1, &item, &asked))) asked = 0;
    wchar_t name[512] = {};
    filesys_t::get_disp_name_of(folder_.get(), item, name, 512, asked & walk_attributes_asked);
    append(i, name);
    if (index > 0) out_.path.append((L"<" + std::to_wstring(index + 1) + L">").c_str());
    out_.disp_name.assign(name);
    out_.idl.append(item, idlist_size(item));
    out_.attributes = fs_.get_attributes_of(folder_.get(), item, name);
    return true;
  }

  // Makes the item just reached the folder of the next component, where it is one.
  void enter(bool last) {
    out_.is_fs_done = 0;
    out_.fs_path_done = 0;
    uint32_t attributes = out_.attributes;
    if ((!is_folder_like(attributes) || (attributes & SFGAO_STREAM)) && fs_.is_susie_archive_fast(out_.disp_name.c_str())) {
      set_container(SFGAO_FOLDER);
      return;
    }
    if (attributes & SFGAO_LINK) {
      path_t target;
      if (!fs_.expand_link(&target, &out_)) {
        folder_.reset();
        return;
      }
      if (!last) out_.idl = target.idl;
      if (is_folder_like(target.attributes)) out_.attributes |= SFGAO_FOLDER;
      if ((!is_folder_like(target.attributes) || (target.attributes & SFGAO_STREAM)) &&
          fs_.is_susie_archive_fast(target.disp_name.c_str())) {
        set_container(out_.attributes | SFGAO_FOLDER);
        return;
      }
      folder_.reset();
      // A saved search or the "<Everything>" root is no shell folder to walk into.
      if (target.kind == 0 && target.idl.ptr)
        filesys_t::tls_t::inst()->desktop->BindToObject(target.idl.get(), nullptr, IID_IShellFolder, folder_.put_void());
      return;
    }
    com_ptr_t<IShellFolder> inner;
    if (FAILED(folder_->BindToObject(out_.idl.last, nullptr, IID_IShellFolder, inner.put_void()))) inner.reset();
    folder_ = inner;
  }

  // The item is an archive: the remaining components are its members.
  void set_container(uint32_t attributes) {
    out_.attributes = attributes;
    out_.container_len = static_cast<uint32_t>(out_.path.size() + 1);
    folder_.reset();
  }

  filesys_t& fs_;
  path_t& out_;
  com_ptr_t<IShellFolder> folder_;
};

}  // namespace

bool filesys_t::make_path(path_t& out, const wchar_t* text) {
  reset(out);
  if (!text) text = L"";
  if (is_playlist_text(text)) {
    pl_item_t* node = get_pl_item(text);
    if (!node) return false;
    bool made = make_path_from_pl_item(out, node);
    node->release();
    return made;
  }
  std::vector<std::wstring> parts = parse_path(text);
  if (!parts.empty() && _wcsicmp(parts[0].c_str(), L"<Everything>") == 0) {
    out.kind = static_cast<int32_t>(parts.size());
    out.path.assign(L"<Everything>");
    for (size_t i = 1; i < parts.size(); ++i) out.path.append((L"\\" + parts[i]).c_str());
    if (parts.size() == 1) {
      out.disp_name.assign(L"<Everything>");
      out.attributes = SFGAO_FOLDER | SFGAO_CANLINK;
      return true;
    }
    if (parts.size() == 2) {
      out.disp_name.assign(parts[1].c_str());
      out.attributes = SFGAO_FOLDER | SFGAO_CANRENAME | SFGAO_CANLINK;
      return true;
    }
    // A search result takes the rest from its real item.
    path_t real;
    if (!make_path(real, expand_everything_path(out.path.c_str()).c_str())) return false;
    out.idl = real.idl;
    if (real.container_len)
      out.container_len = static_cast<uint32_t>(real.container_len + out.path.size() - real.path.size());
    out.disp_name = real.disp_name;
    out.attributes = real.attributes;
    return true;
  }

  std::wstring formatted = format_path(text);
  // Only the empty text names the desktop: a drive that is not there formats to nothing and names nothing.
  if (formatted.empty() && !parts.empty()) return false;
  if (!walk_t(*this, out).run(parse_path(formatted.c_str()))) return false;
  if (out.is_archive_member()) return resolve_archive_member(out);
  if (!out.idl.ptr) {
    // The empty text: the desktop, which has no list of its own.
    IShellFolder* desktop = tls_t::inst()->desktop.get();
    ITEMIDLIST itself = {};
    wchar_t name[512] = {};
    get_disp_name_of(desktop, &itself, name, 512, SFGAO_FOLDER);
    out.disp_name.assign(name);
    out.attributes = get_attributes_of(desktop, nullptr, name);
  }
  return true;
}

}  // namespace g_t
