// Places a clip-space position and hands the pixel stage its colour.

cbuffer Offset : register(b0)
{
    float4 offset;
};

struct VertexInput
{
    float3 position : POSITION;
};

struct PixelInput
{
    float4 position : SV_POSITION;
};

PixelInput SceneVertexShader(VertexInput input)
{
    PixelInput output;
    output.position = float4(input.position, 1.0f) + offset;
    return output;
}
