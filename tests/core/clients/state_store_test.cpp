// The five state files under one rule, each read as a start reads it and its store then sent through
// the real saver: a file held open by another program while it is read survives byte for byte, a file
// of another version goes aside to the next free ".bad" name and the new file takes its place, and no
// file (no folder either) gives the store's default.
#include <gtest/gtest.h>
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/clients/saver_blobs.h"
#include "core/clients/saver_link.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "navigation/tree_view.h"
#include "tests/helpers/saver_support.h"
#include "tests/support/sandbox.h"
#include "viewer/view/viewer_view.h"

namespace {

using namespace g_t::test;
using g_t::byte_vector_t;
using texts_t = std::vector<std::wstring>;

byte_vector_t path_list(const texts_t& texts, uint32_t version = g_t::path_list_blob_version) {
  byte_vector_t out;
  g_t::append_path_list_blob(out, texts);
  out[0] = static_cast<uint8_t>(version);
  return out;
}

byte_vector_t cursor_memory(uint32_t version, const texts_t& folders) {
  byte_vector_t out;
  g_t::append_u32(out, version);
  g_t::append_u32(out, static_cast<uint32_t>(folders.size()));
  for (const std::wstring& f : folders) g_t::append_cursor_memory_entry(out, f, f, L"1.png", false);
  return out;
}

byte_vector_t fixture(const wchar_t* name) {
  std::string s = read_file_bytes(g_t::get_module_dir() + L"fixtures\\" + name);
  return byte_vector_t(s.begin(), s.end());
}

// What one start makes of a store's file: whether it may be saved, and what the store holds, in
// words a row can compare.
struct read_t {
  bool savable = false;
  texts_t held;
};

// The Downloads pin a first start holds: reading makes no path, so it has the shell's text until a
// pool thread has made its path.
std::wstring downloads_text() {
  PWSTR known = nullptr;
  std::wstring text;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_CREATE, nullptr, &known))) text = known;
  ::CoTaskMemFree(known);
  return text;
}

struct store_t {
  const char* name;
  g_t::saver_kind_t kind;
  const wchar_t* file;
  byte_vector_t good;     // a file the store reads whole
  byte_vector_t other;    // the same store in another version
  byte_vector_t changed;  // what the store sends after a change
  texts_t fallback;       // what the store holds without a file
  std::function<read_t(const std::wstring& dir)> read;
};

std::vector<store_t> stores() {
  byte_vector_t playlist = fixture(L"playlist_v3.bin"), playlist_4 = playlist;
  if (!playlist_4.empty()) playlist_4[0] = 4;
  byte_vector_t playlist_changed = playlist;
  if (!playlist_changed.empty()) playlist_changed.pop_back();  // any other bytes do; the saver never reads them
  return {
      {"playlist", g_t::saver_playlist, L"playlist.bin", playlist, playlist_4, playlist_changed, {L"no tree"},
       [](const std::wstring& dir) {
         g_t::filesys_t fs(dir);
         return read_t{fs.playlist_savable, {fs.pl_root ? L"a tree" : L"no tree"}};
       }},
      {"searches", g_t::saver_everything, L"ev_items.bin", path_list({L"abc"}), path_list({L"abc"}, 2),
       path_list({L"abc", L"def"}), {L"velkin_player"},
       [](const std::wstring& dir) {
         g_t::filesys_t fs(dir);
         return read_t{fs.ev_items_savable, fs.ev_items};
       }},
      {"pins", g_t::saver_pin, L"pin.bin", path_list({L"C:\\a"}), path_list({L"C:\\a"}, 2),
       path_list({L"C:\\a", L"C:\\b"}), {downloads_text()},
       [](const std::wstring& dir) {
         g_t::tree_view_t::pined_paths_t list(dir + L"pin.bin");
         read_t r{list.savable, {}};
         for (const g_t::tree_view_t::pin_t* entry : list.entries) r.held.push_back(entry->text);
         return r;
       }},
      {"position memory", g_t::saver_viewer_cm, L"viewer_cm.bin", cursor_memory(2, {L"C:\\comics"}),
       cursor_memory(3, {L"C:\\comics"}), cursor_memory(2, {L"C:\\comics", L"D:\\scans"}), {},
       [](const std::wstring& dir) {
         std::vector<g_t::viewer_view_t::cursor_memory_entry_t*> entries;
         read_t r{g_t::viewer_view_t::load_cursor_memory(dir + L"viewer_cm.bin", &entries), {}};
         for (auto* e : entries) {
           r.held.push_back(e->folder_key);
           delete e;
         }
         return r;
       }},
      {"bookmarks", g_t::saver_viewer_bm, L"viewer_bm.bin", path_list({L"C:\\a.png"}), path_list({L"C:\\a.png"}, 2),
       path_list({L"C:\\a.png", L"C:\\b.png"}), {},
       [](const std::wstring& dir) {
         std::vector<g_t::viewer_view_t::bookmark_t*> list;
         read_t r{g_t::viewer_view_t::load_bookmarks(dir + L"viewer_bm.bin", &list), {}};
         for (auto* b : list) {
           r.held.push_back(b->text);
           delete b;
         }
         return r;
       }},
  };
}

// The blob the link's source hands out for the row being run; the link starts a playlist blob with
// its version byte itself.
const byte_vector_t* sent_blob = nullptr;
void send_row_blob(byte_vector_t& out) { out.insert(out.end(), sent_blob->begin() + out.size(), sent_blob->end()); }

class state_store : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

  // Marks the store changed and ends the program's link as a start's last send does; the store is
  // kept off when its file could not be read, as the program's installers keep it.
  void change_and_send(const sandbox_t& box, const store_t& s, const read_t& r) {
    g_t::saver_t::options_t o;
    o.pipe_name = saver_pipe_name(box);
    o.saver_path = box.install(L"velkin_player_saver.exe");
    o.start_thread = false;
    DWORD saver_id = 0;
    {
      g_t::saver_t link(o);
      if (!r.savable) link.keep_off(s.kind);
      static struct lock_t {
        lock_t() { ::InitializeCriticalSection(&cs); }
        CRITICAL_SECTION cs;
      } source_lock;
      sent_blob = &s.changed;
      link.set_source(s.kind, send_row_blob, &source_lock.cs);
      link.set_dirty(s.kind);
      link.terminate();
      saver_id = link.saver_process_id();
      EXPECT_EQ(saver_id != 0, r.savable) << "a saver is started only for something to send";
    }
    if (g_t::handle_t process = open_process(saver_id)) {
      EXPECT_TRUE(wait_exit(process, 20000));
    }
  }
};

TEST_F(state_store, a_file_another_program_holds_while_it_is_read_is_never_written_over) {
  for (const store_t& s : stores()) {
    SCOPED_TRACE(s.name);
    ASSERT_FALSE(s.good.empty());
    sandbox_t box("ststore");
    box.make_user_dir();
    const std::wstring file = box.user_dir() + s.file;
    write_file_bytes(file, bytes_of(s.good));
    read_t r;
    {
      g_t::file_handle_t held(::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(held.valid());
      r = s.read(box.user_dir());
    }
    EXPECT_FALSE(r.savable);
    EXPECT_TRUE(r.held.empty() || r.held == texts_t{L"no tree"}) << "not the default either";
    change_and_send(box, s, r);
    EXPECT_EQ(read_file_bytes(file), bytes_of(s.good));
    EXPECT_FALSE(file_exists(file + L".bad"));
  }
}

TEST_F(state_store, a_file_of_another_version_goes_to_the_next_free_bad_name_and_the_new_file_replaces_it) {
  for (const store_t& s : stores()) {
    SCOPED_TRACE(s.name);
    sandbox_t box("ststore");
    box.make_user_dir();
    const std::wstring file = box.user_dir() + s.file;
    const std::string earlier = "an earlier bad file";
    write_file_bytes(file + L".bad", earlier);
    write_file_bytes(file, bytes_of(s.other));
    read_t r = s.read(box.user_dir());
    EXPECT_TRUE(r.savable);
    EXPECT_TRUE(r.held.empty() || r.held == texts_t{L"no tree"});
    EXPECT_FALSE(file_exists(file));
    EXPECT_EQ(read_file_bytes(file + L".bad.1"), bytes_of(s.other));
    EXPECT_EQ(read_file_bytes(file + L".bad"), earlier);
    change_and_send(box, s, r);
    EXPECT_EQ(read_file_bytes(file), bytes_of(s.changed));
    EXPECT_EQ(read_file_bytes(file + L".bad.1"), bytes_of(s.other));
    EXPECT_EQ(read_file_bytes(file + L".bad"), earlier);
  }
}

TEST_F(state_store, without_a_file_or_its_folder_each_store_takes_its_default_and_is_saved) {
  for (const store_t& s : stores()) {
    SCOPED_TRACE(s.name);
    sandbox_t box("ststore");
    ASSERT_FALSE(file_exists(box.user_dir()));
    read_t r = s.read(box.user_dir());
    EXPECT_TRUE(r.savable);
    EXPECT_EQ(r.held, s.fallback);
    change_and_send(box, s, r);
    EXPECT_EQ(read_file_bytes(box.user_dir() + s.file), bytes_of(s.changed));
  }
}

TEST_F(state_store, a_file_read_whole_stays_and_one_read_in_part_goes_aside_while_the_store_keeps_what_it_read) {
  for (const store_t& s : stores()) {
    // A tree and the searches are read whole or not at all.
    if (s.kind == g_t::saver_playlist || s.kind == g_t::saver_everything) continue;
    SCOPED_TRACE(s.name);
    sandbox_t box("ststore");
    box.make_user_dir();
    const std::wstring file = box.user_dir() + s.file;
    write_file_bytes(file, bytes_of(s.good));
    read_t whole = s.read(box.user_dir());
    EXPECT_TRUE(whole.savable);
    EXPECT_EQ(read_file_bytes(file), bytes_of(s.good));
    // The changed blob holds one entry more; cut inside it, the good file's entries come first.
    byte_vector_t cut(s.changed.begin(), s.changed.begin() + s.good.size() + 2);
    write_file_bytes(file, bytes_of(cut));
    read_t part = s.read(box.user_dir());
    EXPECT_TRUE(part.savable);
    ASSERT_GE(part.held.size(), whole.held.size());
    EXPECT_EQ(texts_t(part.held.begin(), part.held.begin() + whole.held.size()), whole.held);
    EXPECT_FALSE(file_exists(file));
    EXPECT_EQ(read_file_bytes(file + L".bad"), bytes_of(cut));
  }
}

}  // namespace
