// Transforms a coloured vertex by one matrix and passes its colour on.

cbuffer Transform : register(b0)
{
    matrix transform;
};

struct PlainInput
{
    float3 position : POSITION;
    float4 colour : COLOR;
};

struct PlainOutput
{
    float4 position : SV_POSITION;
    float4 colour : COLOR;
};

PlainOutput PlainVertexShader(PlainInput input)
{
    PlainOutput output;
    output.position = mul(float4(input.position, 1.0f), transform);
    output.colour = input.colour;
    return output;
}
