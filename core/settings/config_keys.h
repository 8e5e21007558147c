// The keys of "config.ini" in the order they are read and written, each with the field that holds it.
// Any thread (the caller guards the values).
#pragma once
#include <string>

#include "core/settings/config_params.h"
#include "core/settings/ini_file.h"

namespace g_t {

// Hands every key of "config.ini" but `ver` to `v`, in file order:
//   v.value(section, key, int& | std::wstring& | wchar_t (&)[config_text_capacity])
//   v.device_list(section, name, device_values_t&)    keys name_size, name_name[%d], name_value[%d]
//   v.text_list(section, name, std::vector<std::wstring>&)   keys name_size, name[%d]
template <class Values, class Visitor>
void visit_config_keys(Values& c, Visitor& v) {
  // Every call passes the section `s` was last set to. A key moved across one of the assignments
  // below would be looked up in another section, and the value already stored for it would no
  // longer be found.
  const wchar_t* s = L"application";
  // The field's type picks the visitor's overload: `lang` is a std::wstring and goes as text,
  // `dpi` further down is an int and goes as a number. Changing a field's type therefore changes
  // how its key is handled.
  v.value(s, L"lang", c.lang);
  v.value(s, L"font", c.font);
  v.value(s, L"dpi", c.dpi);
  // On/off settings are int fields like this one, because the visitor's `int&` cannot bind to a
  // bool.
  v.value(s, L"is_dpi_abs", c.is_dpi_abs);
  v.value(s, L"is_transparent", c.is_transparent);
  // The three keys of one command stay together: commands_expand[0], commands_name[0],
  // commands[0], then commands_expand[1] and so on up to index 15. Indexes in the file start at 0,
  // while the default menu names count from 1.
  for (int i = 0; i < commands_count; ++i) {
    // The key text is a temporary that lives only until this call returns, so a visitor that needs
    // the key later must copy it.
    v.value(s, indexed_key(L"commands_expand[%d]", i).c_str(), c.commands_expand[i]);
    // The row goes by reference as an array of config_text_capacity characters, so the visitor
    // knows its size and can fill it in place. Row 0 is stored under commands_name, row 1 under
    // plain commands.
    v.value(s, indexed_key(L"commands_name[%d]", i).c_str(), c.commands[i][0]);
    v.value(s, indexed_key(L"commands[%d]", i).c_str(), c.commands[i][1]);
  }
  v.value(s, L"change_notify", c.change_notify);

  s = L"mw";
  v.value(s, L"mw_size_dpi", c.mw_size_dpi);
  v.value(s, L"mw_width", c.mw_width);
  v.value(s, L"mw_height", c.mw_height);
  // Unlike the commands, each layout array is visited whole before the next one starts:
  // mv_v_split1[0] to mv_v_split1[5], then mv_v_split2[0]. The key begins with "mv" although the
  // section is "mw"; it must stay spelled this way, or values in existing files are lost.
  for (int i = 0; i < layouts_count; ++i) v.value(s, indexed_key(L"mv_v_split1[%d]", i).c_str(), c.mv_v_split1[i]);
  for (int i = 0; i < layouts_count; ++i) v.value(s, indexed_key(L"mv_v_split2[%d]", i).c_str(), c.mv_v_split2[i]);
  for (int i = 0; i < layouts_count; ++i) v.value(s, indexed_key(L"mw_tree_pin[%d]", i).c_str(), c.mw_tree_pin[i]);
  for (int i = 0; i < layouts_count; ++i)
    v.value(s, indexed_key(L"mw_playlist_pin[%d]", i).c_str(), c.mw_playlist_pin[i]);

  s = L"filelist";
  v.value(s, L"filelist_threads_size", c.filelist_threads_size);
  v.value(s, L"filelist_sysmem_max", c.filelist_sysmem_max);
  v.value(s, L"filelist_vmem_max", c.filelist_vmem_max);
  v.value(s, L"filelist_mode", c.filelist_mode);
  v.value(s, L"filelist_relative", c.filelist_relative);
  v.value(s, L"filelist_pos", c.filelist_pos);
  v.value(s, L"filelist_r_pos", c.filelist_r_pos);
  v.value(s, L"filelist_col_type_enable", c.filelist_col_type_enable);
  v.value(s, L"filelist_col_folder_enable", c.filelist_col_folder_enable);
  v.value(s, L"filelist_col_create_enable", c.filelist_col_create_enable);
  v.value(s, L"filelist_col_write_enable", c.filelist_col_write_enable);
  v.value(s, L"filelist_col_size_enable", c.filelist_col_size_enable);
  // The name column has an order key but neither an enable nor a width key; the other five columns
  // have all three. The default orders run from 0 for the name to 5 for the size.
  v.value(s, L"filelist_col_name_order", c.filelist_col_name_order);
  v.value(s, L"filelist_col_type_order", c.filelist_col_type_order);
  v.value(s, L"filelist_col_folder_order", c.filelist_col_folder_order);
  v.value(s, L"filelist_col_create_order", c.filelist_col_create_order);
  v.value(s, L"filelist_col_write_order", c.filelist_col_write_order);
  v.value(s, L"filelist_col_size_order", c.filelist_col_size_order);
  v.value(s, L"filelist_col_type_width", c.filelist_col_type_width);
  v.value(s, L"filelist_col_folder_width", c.filelist_col_folder_width);
  v.value(s, L"filelist_col_create_width", c.filelist_col_create_width);
  v.value(s, L"filelist_col_write_width", c.filelist_col_write_width);
  v.value(s, L"filelist_col_size_width", c.filelist_col_size_width);

  s = L"viewer";
  v.value(s, L"viewer_preload", c.viewer_preload);
  v.value(s, L"viewer_tex", c.viewer_tex);
  v.value(s, L"viewer_timeout", c.viewer_timeout);
  v.value(s, L"viewer_zoom", c.viewer_zoom);
  v.value(s, L"viewer_fit_zoom", c.viewer_fit_zoom);
  v.value(s, L"viewer_fit", c.viewer_fit);
  v.value(s, L"viewer_big_fit", c.viewer_big_fit);
  v.value(s, L"viewer_page_mode", c.viewer_page_mode);
  v.value(s, L"viewer_right_to_left", c.viewer_right_to_left);
  v.value(s, L"viewer_div_page", c.viewer_div_page);
  v.value(s, L"viewer_lupe_zoom", c.viewer_lupe_zoom);
  v.value(s, L"viewer_lupe_size", c.viewer_lupe_size);
  v.value(s, L"viewer_filter_sharp", c.viewer_filter_sharp);
  v.value(s, L"viewer_d_and_d", c.viewer_d_and_d);
  v.value(s, L"viewer_cover_one_page", c.viewer_cover_one_page);

  s = L"player";
  v.value(s, L"player_timeout", c.player_timeout);
  v.value(s, L"player_is_exit_fullscreen", c.player_is_exit_fullscreen);
  v.value(s, L"player_audio_output", c.player_audio_output);
  v.value(s, L"player_audio_output_take_over", c.player_audio_output_take_over);
  v.value(s, L"player_ds_filter", c.player_ds_filter);
  v.value(s, L"player_ds_filter_take_over", c.player_ds_filter_take_over);
  v.value(s, L"player_anime_pic_repeat", c.player_anime_pic_repeat);
  v.value(s, L"player_pic_time", c.player_pic_time);
  v.value(s, L"player_ignore_exts", c.player_ignore_exts);
  // The name given here is only the stem of the keys. A list with one device takes
  // player_audio_volumes_size, player_audio_volumes_name[0] and player_audio_volumes_value[0].
  v.device_list(s, L"player_audio_volumes", c.player_audio_volumes);
  v.device_list(s, L"player_audio_pre_volumes", c.player_audio_pre_volumes);
  // Mutes share the integer list type of the volumes, so they need no overload of their own and
  // are stored as 0 or 1.
  v.device_list(s, L"player_audio_mutes", c.player_audio_mutes);
  v.device_list(s, L"player_audio_is_soft_volumes", c.player_audio_is_soft_volumes);

  s = L"susie";
  v.value(s, L"susie_timeout", c.susie_timeout);
  v.value(s, L"susie_archive_ignore_exts", c.susie_archive_ignore_exts);
  // The index is part of the meaning: susie_priority[0] is the plug-in tried first, so a visitor
  // has to keep the entries in order.
  v.text_list(s, L"susie_priority", c.susie_priority);

  s = L"thumb";
  v.value(s, L"thumb_thumb_time", c.thumb_thumb_time);
  v.value(s, L"thumb_archive_time", c.thumb_archive_time);
}

}  // namespace g_t
