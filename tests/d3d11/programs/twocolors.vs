// Takes two colours told apart only by their semantic index: red and green
// come from COLOR0, blue and alpha from COLOR1.

struct VertexInputType
{
    float3 position : POSITION;
    float4 first : COLOR0;
    float4 second : COLOR1;
};

struct PixelInputType
{
    float4 position : SV_POSITION;
    float4 color : COLOR;
};

PixelInputType TwoColorVertexShader(VertexInputType input)
{
    PixelInputType output;
    output.position = float4(input.position, 1.0f);
    output.color = float4(input.first.rg, input.second.ba);
    return output;
}
