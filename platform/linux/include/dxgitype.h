#pragma once

// DXGI's shared types: formats and the small structures built from them.

#include "dxgicommon.h"
#include "dxgiformat.h"
