/*
 * Gives the pixel shader its destructor, which adds no work.
 */
#include "d3d11pixelshader.h"

D3D11PixelShader::~D3D11PixelShader() = default;
