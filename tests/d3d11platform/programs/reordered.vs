// A triangle over the whole target, placed by vertex IDs alone, writing red
// as TEXCOORD0 and blue as COLOR0, in that order.

struct PixelInputType
{
    float4 position : SV_POSITION;
    float4 first : TEXCOORD0;
    float4 second : COLOR0;
};

PixelInputType ReorderedVertexShader(uint id : SV_VertexID)
{
    PixelInputType output;
    float x = (float)(id == 2) * 4.0f - 1.0f;
    float y = (float)(id == 1) * 4.0f - 1.0f;
    output.position = float4(x, y, 0.5f, 1.0f);
    output.first = float4(1.0f, 0.0f, 0.0f, 1.0f);
    output.second = float4(0.0f, 0.0f, 1.0f, 1.0f);
    return output;
}
