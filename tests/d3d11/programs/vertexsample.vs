// Colours each vertex with the red of the four texels of t1 around its
// texture coordinates, gathered through s1 (whose address mode picks them
// at an edge): the vertex stage's textures and samplers at a slot other
// than the first. (Gather, since Wine's compiler samples at a level in
// pixel programs only.)

Texture2D colors : register(t1);
SamplerState colorSampler : register(s1);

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

PixelInputType VertexSampleShader(VertexInputType input)
{
    PixelInputType output;
    output.position = float4(input.position, 1.0f);
    output.color = colors.Gather(colorSampler, input.tex);
    return output;
}
