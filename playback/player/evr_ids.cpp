// Definitions of the Enhanced Video Renderer's identifiers; nothing runs here.
#include <initguid.h>
// initguid.h first: these includes then define the GUIDs they declare (selectany, so another unit
// that defines one too does not clash).
#include <evr.h>

#include "playback/player/evr_ids.h"

extern "C" const CLSID CLSID_EnhancedVideoRenderer = {0xfa10746c, 0x9b63, 0x4b6c, {0xbc, 0x49, 0xfc, 0x30, 0x0e, 0xa5, 0xf2, 0x56}};
