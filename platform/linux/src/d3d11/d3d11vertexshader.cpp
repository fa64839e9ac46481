#include "d3d11vertexshader.h"

#include "d3d11devicecontext.h"

D3D11VertexShader::~D3D11VertexShader() = default;
