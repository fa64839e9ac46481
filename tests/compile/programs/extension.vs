// Compiles, with a warning from glslang: it does not know the extension.

#extension GL_ENGINE_unknown_extension : warn

float4 ExtensionVertexShader(float4 position : POSITION) : SV_POSITION
{
    return position;
}
