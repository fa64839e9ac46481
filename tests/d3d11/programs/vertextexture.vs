// Colours each vertex with the texel of t0 in row 0 at u times the width
// of two texels, read in the vertex stage.

Texture2D colors : register(t0);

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
    output.color = colors.Load(int3((int)(input.tex.x * 2.0f), 0, 0));
    return output;
}
