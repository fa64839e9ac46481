// Does not compile: the statement in the body lacks its semicolon.

float4 BrokenVertexShader(float3 position : POSITION) : SV_POSITION
{
    float4 result = float4(position, 1.0f)
    return result;
}
