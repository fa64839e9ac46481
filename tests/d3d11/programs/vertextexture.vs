// Colours each vertex with the texel of t0 at its texture coordinates,
// read in the vertex stage through s0.

Texture2D colors : register(t0);
SamplerState colorSampler : register(s0);

struct VertexInputType
{
    float3 position : POSITION;
    float2 tex : TEXCOORD0;
};

struct PixelInputType
{
    float4 position : SV_POSITION;
    float4 color : COLOR;
};

PixelInputType VertexTextureShader(VertexInputType input)
{
    PixelInputType output;
    output.position = float4(input.position, 1.0f);
    output.color = colors.SampleLevel(colorSampler, input.tex, 0);
    return output;
}
