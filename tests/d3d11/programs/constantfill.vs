// Passes the position through: the fill colour comes from the pixel stage.

struct VertexInputType
{
    float3 position : POSITION;
};

float4 FillVertexShader(VertexInputType input) : SV_POSITION
{
    return float4(input.position, 1.0f);
}
