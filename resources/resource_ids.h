// Resource ids, and the resource type of the programs' PNG images; shared by the resource script and the code.
#pragma once

#define UNKNOWN_TYPE 50  // resource type of the PNG images

#define IDR_IMAGE16 101        // 4096 x 64: 64 cells of 64 x 64, toolbar and menu glyphs (table in art/img16.txt)
#define IDR_DI_BACK 106        // 24 x 16: number field background
#define IDR_DI_BACK_HOVER 107  // 24 x 16: number field background with the focus
#define IDR_DI_NUMBERS 108     // 96 x 16: digits 0-9, point, minus; 8 x 16 each

// Icons of our own, 256 x 256 (art/*.txt); a program that builds the file system needs both.
#define IDI_PLAYLIST_ITEM 103    // playlist folders
#define IDI_EVERYTHING_ITEM 104  // saved searches
