#pragma once

#include <d3dx10math.h>

// The two vertex layouts the models hand to the GPU. Fields follow each
// other without gaps, so a buffer is one vertex after the other and the
// stride is the structure's size; the shaders' input layouts describe them.

// Position and colour, for the unlit coloured models.
struct ColorVertex {
  D3DXVECTOR3 position;
  D3DXCOLOR color;
};

// Position and a surface normal (not necessarily of unit length), for the
// lit models.
struct NormalVertex {
  D3DXVECTOR3 position;
  D3DXVECTOR3 normal;
};

static_assert(sizeof(ColorVertex) == 28, "ColorVertex is seven packed floats");
static_assert(sizeof(NormalVertex) == 24, "NormalVertex is six packed floats");
