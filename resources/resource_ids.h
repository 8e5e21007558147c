// Resource ids, and the resource type of the programs' PNG images and shader bytecode; shared by the
// resource scripts and the code.
#pragma once

#define UNKNOWN_TYPE 50  // resource type of the PNG images and the shaders

#define IDR_IMAGE16 101        // 4096 x 64: 64 cells of 64 x 64, toolbar and menu glyphs (table in art/img16.txt)
#define IDR_VIEWER_IDLE 105    // 2048 x 2048: the image viewer's picture while nothing is open
#define IDR_DI_BACK 106        // 24 x 16: number field background
#define IDR_DI_BACK_HOVER 107  // 24 x 16: number field background with the focus
#define IDR_DI_NUMBERS 108     // 96 x 16: digits 0-9, point, minus; 8 x 16 each
#define IDR_VIEWER_ARROW_LEFT 350   // 128 x 256: the viewer's left page-turn arrow
#define IDR_VIEWER_ARROW_RIGHT 351  // 128 x 256: the right page-turn arrow
#define IDR_VIEWER_MARK_ON 352      // 128 x 128: the mark of a bookmarked page
#define IDR_VIEWER_MARK_OFF 353     // 128 x 128: the mark of a page without bookmark
#define IDR_VIEWER_CUR_LEFT 354     // 64 x 64: the cursor icon over the left page-turn zone
#define IDR_VIEWER_CUR_RIGHT 355    // 64 x 64: the cursor icon over the right zone

// The programs' own icons, 256 x 256 (art/app_icon.txt, art/ch_div.txt), each in its program's own
// resource script.
#define IDI_APP_ICON 100        // the main program and its windows
#define IDI_CH_DIV_PROGRAM 100

// Icons of our own, 256 x 256 (art/*.txt); a program that builds the file system needs both.
#define IDI_PLAYLIST_ITEM 103    // playlist folders
#define IDI_EVERYTHING_ITEM 104  // saved searches

// Shader model 4.0 bytecode, compiled at build time from shaders/ (the velkin_shader lines of CMakeLists.txt).
#define IDR_FILELIST_VIEW_VS 202  // vs_4_0: textured quads; the image viewer shares it
#define IDR_FILELIST_VIEW_PS 203  // ps_4_0: one of 16 textures per quad, red and blue swapped
#define IDR_VIEWER_PS 300       // ps_4_0: the image viewer's final pass: sharpening, red and blue swapped
#define IDR_VIEWER_LANCZOS 301  // ps_4_0: coverage-weighted reduction
#define IDR_VIEWER_MIN_PS 302   // ps_4_0: windowed-sinc reduction
#define IDR_VIEWER_MAG_PS 303   // ps_4_0: Spline36 enlargement
#define IDR_VIEWER_NOR_PS 304   // ps_4_0: one-to-one copy, alpha made opaque
