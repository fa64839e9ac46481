#include "d3d11pixelshader.h"

#include "d3d11devicecontext.h"

D3D11PixelShader::~D3D11PixelShader() = default;
