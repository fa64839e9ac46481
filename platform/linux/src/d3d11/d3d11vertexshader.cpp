/*
 * Defines the vertex shader's destructor, which adds no cleanup of its own.
 */
#include "d3d11vertexshader.h"

D3D11VertexShader::~D3D11VertexShader() = default;
