// Target "lang": a ".lang" file loaded as the language table of a program folder. Runner thread.
#include <windows.h>

#include <memory>

#include "tests/support/sandbox.h"
#include "tools/fuzz/fuzz_targets.h"
#include "ui/device/language.h"

namespace g_t::fuzz {

namespace {

// Writes each unit low byte first, after the mark FF FE if wanted, and adds no NUL: L"k=" without
// the mark becomes 6B 00 3D 00.
bytes_t utf16(const std::wstring& s, bool bom = true) {
  bytes_t bytes;
  if (bom) bytes = {0xFF, 0xFE};
  for (wchar_t c : s) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

class lang_target_t : public target_t {
 public:
  std::string name() const override { return "lang"; }
  void open() override {
    box_ = std::make_unique<test::sandbox_t>("fz_lang");
    ::CreateDirectoryW((box_->dir() + L"languages").c_str(), nullptr);
  }

  // The entry forms of the language tests: plain, blanks, escapes, lines, Japanese keys.
  std::vector<seed_t> seeds() override {
    return {
        {"entries", utf16(L"再生=Play;\r\nビューア =Viewer;\r\n停止 = Stop ;\r\n")},
        {"escapes", utf16(L"k=x\\;y;z=1;a\\=b=c;\r\n=x;y=;")},
        {"lines", utf16(L"k=line 1\r\nline 2;\t\x7F\x80\x01k2=v;abc;")},
        {"no_mark", utf16(L"ab=c;表示=Show;", false)},
    };
  }

  // open must have run first: it makes the sandbox and the languages folder that the file goes
  // into. Failed checks throw, while the verdict only tells whether the table took an entry.
  verdict_t run(const bytes_t& input) override {
    const std::wstring path = box_->dir() + L"languages\\fuzz.lang";
    if (!write_file(path, input)) throw failure_t("the input file could not be written");
    language_t table(box_->dir(), L"fuzz.lang");
    if (read_file(path) != input) throw failure_t("loading the table changed the file");
    // This key stands in the first seed. An input without it must still give a text: a null
    // pointer is a failure, not a refusal.
    const wchar_t* key = L"再生";
    const wchar_t* text = table.get_text(key);
    if (!text) throw failure_t("a lookup gave no text");
    // One entry is enough for acceptance, whether or not the key above was among them.
    return table.texts().empty() ? verdict_t::refused : verdict_t::accepted;
  }

  void close() override { box_.reset(); }

 private:
  std::unique_ptr<test::sandbox_t> box_;
};

}  // namespace

std::unique_ptr<target_t> make_lang_target() { return std::make_unique<lang_target_t>(); }

}  // namespace g_t::fuzz
