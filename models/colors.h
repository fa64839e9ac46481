#pragma once

#include <d3dx10math.h>

// The named colours the coloured models take their vertex colours from.
const D3DXCOLOR White(1.0f, 1.0f, 1.0f, 1.0f);
const D3DXCOLOR Black(0.0f, 0.0f, 0.0f, 1.0f);
const D3DXCOLOR Red(1.0f, 0.0f, 0.0f, 1.0f);
const D3DXCOLOR Green(0.0f, 1.0f, 0.0f, 1.0f);
const D3DXCOLOR Blue(0.0f, 0.0f, 1.0f, 1.0f);
const D3DXCOLOR Yellow(1.0f, 1.0f, 0.0f, 1.0f);
const D3DXCOLOR Cyan(0.0f, 1.0f, 1.0f, 1.0f);
const D3DXCOLOR Magenta(1.0f, 0.0f, 1.0f, 1.0f);
