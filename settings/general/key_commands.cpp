// The key pane's command table. UI thread.
#include "settings/general/key_commands.h"

#include <cstdarg>
#include <cwchar>

#include "core/settings/config_params.h"
#include "ui/device/language.h"

namespace g_t {

// Builds the command tree as one flat vector in which each entry carries its group, command id and
// translated label. key_commands selects a group on the builder and then appends entries, so the
// order of the calls is the order in the tree. Group numbers 0 to 5 index this array, and
// reordering it means changing the group() calls too. Labels repeat between groups, as the
// full-screen one does under 1060, 2033 and 3008, so a command is told apart by its id.
const wchar_t* const key_command_groups[6] = {L"全般", L"ファイラ", L"ビューア", L"プレイヤー", L"ツリー", L"プレイリスト"};

namespace {

struct plain_t {
  int id;
  const wchar_t* label;
};

// The sixteen ways of opening, shared by the file list, the folder tree and the playlist.
const wchar_t* const open_labels[16] = {
    L"開く", L"開く(新しいウィンドウ)", L"ファイラで開く", L"ファイラで開く(新しいウィンドウ)", L"ビューアで開く",
    L"ビューアで開く(新しいウィンドウ)", L"プレイヤーで開く", L"プレイヤーで開く(新しいウィンドウ)",
    L"実在のパスに移動して開く", L"実在のパスに移動して開く(新しいウィンドウ)", L"実在のパスに移動してファイラで開く",
    L"実在のパスに移動してファイラで開く(新しいウィンドウ)", L"実在のパスに移動してビューアで開く",
    L"実在のパスに移動してビューアで開く(新しいウィンドウ)", L"実在のパスに移動してプレイヤーで開く",
    L"実在のパスに移動してプレイヤーで開く(新しいウィンドウ)"};

// Appends to the caller's vector through a reference, so that vector must outlive the builder. The
// group is sticky: entries go to the one set last, and group 0 applies until group() is called.
class builder_t {
 public:
  builder_t(const language_t* texts, std::vector<key_command_t>& out) : texts_(texts), out_(out) {}
  void group(int g) { group_ = g; }
  void add(int id, const std::wstring& label) { out_.push_back({group_, id, label}); }
  void plain(std::initializer_list<plain_t> items) {
    for (const plain_t& item : items) add(item.id, texts_->get_text(item.label));
  }
  // The sixteen "開く" labels on ids `first` .. first + 7 and `second` .. second + 7.
  void opens(int first, int second) {
    // The two id ranges need not adjoin. opens(1051, 1063) gives labels 0 to 7 the ids 1051 to
    // 1058 and labels 8 to 15 the ids 1063 to 1070; 1059 and 1060 in the gap belong to other
    // commands.
    for (int i = 0; i < 16; ++i) add(i < 8 ? first + i : second + i - 8, texts_->get_text(open_labels[i]));
  }
  std::wstring text(const wchar_t* key) const { return texts_->get_text(key); }

 private:
  const language_t* texts_;
  std::vector<key_command_t>& out_;
  int group_ = 0;
};

// The arguments are unchecked varargs: %ls needs a wchar_t pointer, so callers pass c_str() and
// not the wstring. Temporary strings in the argument list live until the call has returned.
std::wstring format(const wchar_t* pattern, ...) {
  wchar_t buffer[1024];
  va_list args;
  va_start(args, pattern);
  vswprintf(buffer, 1024, pattern, args);
  va_end(args);
  return buffer;
}

}  // namespace

std::vector<key_command_t> key_commands(const language_t* texts, const config_params_t* settings) {
  std::vector<key_command_t> out;
  builder_t b(texts, out);

  b.group(0);
  b.plain({{8, L"アプリケーションを終了"}, {7, L"ウィンドウを閉じる"}, {15, L"ツリーを表示/非表示"},
           {16, L"プレイリストを表示/非表示"}, {11, L"再生/一時停止"}, {14, L"ミュート"}, {12, L"ボリュームを上げる"},
           {13, L"ボリュームを下げる"}});
  // Ids count from 17 and the shown numbers from 1: i = 0 gives id 17 with [1], i = 9 gives id 26
  // with [10]. The name is copied into the label, so a later rename shows after the table is built
  // again.
  for (int i = 0; i < 10; ++i)
    b.add(17 + i, format(L"%ls[%d](%ls)", b.text(L"外部コマンド").c_str(), i + 1, settings->commands[i][0]));

  b.group(1);
  b.plain({{1060, L"フルスクリーン"}, {1002, L"ビューアモード"}, {1003, L"プレイヤーモード"}, {1027, L"次へ"},
           {1028, L"戻る"}, {1029, L"上へ"}, {1030, L"アイコン表示"}, {1031, L"リスト表示"}, {1032, L"詳細表示"},
           {1033, L"アイコンサイズ: 絶対/相対"}});
  const wchar_t* const sizes[10] = {L"32", L"48", L"64", L"128", L"256", L"320", L"512", L"640", L"800", L"1024"};
  // Each id is tied to its position in `sizes`: 1007 is 32 px and 1016 is 1024 px. Inserting a
  // size in the middle would shift the labels of the ids behind it.
  for (int i = 0; i < 10; ++i)
    b.add(1007 + i, format(L"%ls: %ls px", b.text(L"アイコンサイズ").c_str(), sizes[i]));
  // Ids rise while the counts fall: 1017 is "10 items" and 1026 is "1 item", the one singular.
  for (int i = 0; i < 10; ++i)
    b.add(1017 + i, format(L"%ls: %d %ls", b.text(L"アイコンサイズ").c_str(), 10 - i, i == 9 ? L"item" : L"items"));
  b.plain({{1034, L"ソート - なし"}, {1035, L"ソート - 名前(昇順)"}, {1036, L"ソート - 名前(降順)"},
           {1037, L"ソート - タイプ(昇順)"}, {1038, L"ソート - タイプ(降順)"}, {1039, L"ソート - フォルダ(昇順)"},
           {1040, L"ソート - フォルダ(降順)"}, {1041, L"ソート - 作成日時(昇順)"}, {1042, L"ソート - 作成日時(降順)"},
           {1043, L"ソート - 更新日時(昇順)"}, {1044, L"ソート - 更新日時(降順)"}, {1045, L"ソート - サイズ(昇順)"},
           {1046, L"ソート - サイズ(降順)"}, {1049, L"Everythingで検索"}, {1047, L"検索 - 次へ"},
           {1048, L"検索 - 前へ"}, {1077, L"検索ボックスへフォーカス"}, {1078, L"プレイリストで検索"}});
  b.opens(1051, 1063);
  b.plain({{1059, L"関連付けで開く"}});

  b.group(2);
  b.plain({{2033, L"フルスクリーン"}, {2001, L"ファイラモード"}, {2003, L"プレイヤーモード"}, {2004, L"左へ"},
           {2006, L"右へ"}, {2008, L"次へ"}, {2010, L"前へ"}, {2005, L"一つ左へ"}, {2007, L"一つ右へ"},
           {2009, L"一つ次へ"}, {2011, L"一つ前へ"}, {2049, L"少し左へ"}, {2050, L"少し右へ"}, {2051, L"少し次へ"},
           {2052, L"少し前へ"}, {2060, L"一番左へ"}, {2061, L"一番右へ"}, {2054, L"フォルダの先頭へ"},
           {2055, L"フォルダの末尾へ"}, {2015, L"次のフォルダへ"}, {2016, L"前のフォルダへ"},
           {2013, L"次へ(アドレス)"}, {2014, L"戻る(アドレス)"}, {2012, L"上へ(アドレス)"},
           {2017, L"ウィンドウに合わせる"}, {2035, L"フィルタ切り替え - シャープネス(弱)"},
           {2036, L"フィルタ切り替え - シャープネス(強)"}});
  const wchar_t* const image_zooms[9] = {L"25%", L"50%", L"75%", L"100%", L"150%", L"200%", L"300%", L"400%", L"800%"};
  // Ids 2018 to 2026 follow the array, 25% to 800%. 2027 is taken by the next command, so a tenth
  // zoom step would collide with it.
  for (int i = 0; i < 9; ++i)
    b.add(2018 + i, format(L"%ls: %ls%ls", b.text(L"ズーム").c_str(), b.text(L"画像の").c_str(), image_zooms[i]));
  const wchar_t* const window_zooms[10] = {L"25%",  L"50%",  L"75%",  L"100%", L"125%",
                                           L"150%", L"175%", L"200%", L"250%", L"300%"};
  // Ids 2037 to 2046, from 25% to 300% in array order.
  for (int i = 0; i < 10; ++i)
    b.add(2037 + i, format(L"%ls: %ls%ls", b.text(L"ズーム").c_str(), b.text(L"ウィンドウの").c_str(), window_zooms[i]));
  b.plain({{2027, L"ルーペ"}, {2028, L"見開きモード - 自動"}, {2029, L"見開きモード - 単ページ"},
           {2030, L"見開きモード - 見開き"}, {2032, L"見開き方向 - 右から左"}, {2031, L"見開き方向 - 左から右"},
           {2053, L"見開きを単ページに分割する"}});

  b.group(3);
  b.plain({{3008, L"フルスクリーン"}, {3001, L"ファイラモード"}, {3002, L"ビューアモード"}, {3004, L"再生/一時停止"},
           {3007, L"次へ"}, {3005, L"前へ"}, {3009, L"ミュート"}, {3010, L"ボリュームを上げる"},
           {3011, L"ボリュームを下げる"}, {3012, L"プリボリュームを上げる"}, {3013, L"プリボリュームを下げる"}});

  b.group(4);
  // Ids 4001 to 4008 and 4011 to 4018; 4009 and 4010 between them are the two plain commands
  // below.
  b.opens(4001, 4011);
  b.plain({{4009, L"関連付けで開く"}, {4010, L"ピン - 留める/解除"}});

  b.group(5);
  // Ids 5001 to 5008 and 5016 to 5023, leaving 5009 to 5013 for the plain commands below, which go
  // on at 5024.
  b.opens(5001, 5016);
  b.plain({{5009, L"関連付けで開く"}, {5010, L"ピン - 留める/解除"},
           {5011, L"プレイモード - 次へ/ストップ/リピート/スキップ"}, {5025, L"シャッフル"},
           {5024, L"検索ボックスへフォーカス"}, {5026, L"再生動画を検索"}, {5027, L"メモリ内検索 - 次へ"},
           {5028, L"メモリ内検索 - 前へ"}, {5012, L"Everythingで検索 - 次へ"}, {5013, L"Everythingで検索 - 前へ"}});
  return out;
}

}  // namespace g_t
