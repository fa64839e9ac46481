// Passes a clip-space position and texture coordinates through unchanged.

struct VertexInputType
{
    float3 position : POSITION;
    float2 tex : TEXCOORD0;
};

struct PixelInputType
{
    float4 position : SV_POSITION;
    float2 tex : TEXCOORD0;
};

PixelInputType TexturedVertexShader(VertexInputType input)
{
    PixelInputType output;
    output.position = float4(input.position, 1.0f);
    output.tex = input.tex;
    return output;
}
