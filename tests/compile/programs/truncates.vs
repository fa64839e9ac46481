// Compiles, with a warning from Direct3D's compilers: the position is
// narrowed to three components without a swizzle.

float4 TruncatingVertexShader(float4 position : POSITION) : SV_POSITION
{
    float3 narrowed = position;
    return float4(narrowed, 1.0f);
}
