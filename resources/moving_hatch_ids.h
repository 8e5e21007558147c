// Resource ids of the overlay program (velkin_player_moving_hatch): a numbering of its own, shared by its
// resource script and its code; its 202 and 203 are not the main program's shaders.
#pragma once

#define UNKNOWN_TYPE 50  // resource type of the shaders

#define IDR_HATCH_VS 202  // vs_4_0: passes POSITION, TEXCOORD0 (image) and TEXCOORD1 (pixel counter) through
#define IDR_HATCH_PS 203  // ps_4_0: the captured frame through the hatch fixed to the screen's 4-pixel grid
#define IDB_HATCH 204     // 4 x 4, 24 bits: white with black on the diagonal x = y (art/hatch.txt)
