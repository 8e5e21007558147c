// Identifiers of the Enhanced Video Renderer that the toolchain's headers declare without defining
// (or lack). Any thread.
#pragma once
#include <windows.h>

// {FA10746C-9B63-4B6C-BC49-FC300EA5F256}
extern "C" const CLSID CLSID_EnhancedVideoRenderer;
