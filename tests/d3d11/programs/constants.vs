// Places the vertex with three matrices from b0 and colours it from a record
// of packed three-float vectors at b1, read the way the light shader reads
// its light and material values.

cbuffer MatrixBuffer : register(b0)
{
    matrix worldMatrix;
    matrix viewMatrix;
    matrix projectionMatrix;
};

// 112 bytes: nine fields at 12-byte strides (100 bytes) and the tail.
cbuffer RecordBuffer : register(b1)
{
    float4 record[7];
};

struct VertexInputType
{
    float3 position : POSITION;
};

struct PixelInputType
{
    float4 position : SV_POSITION;
    float4 color : COLOR;
};

PixelInputType ConstantsVertexShader(VertexInputType input)
{
    PixelInputType output;
    output.position = mul(float4(input.position, 1.0f), worldMatrix);
    output.position = mul(output.position, viewMatrix);
    output.position = mul(output.position, projectionMatrix);

    // The floats at bytes 16 (second field, y), 44 (fourth field, z), 80
    // (seventh field, z) and 96 (the last field, a single float): byte b is
    // component (b / 4) % 4 of register b / 16.
    output.color = float4(record[1].x, record[2].w, record[5].x, record[6].x);
    return output;
}
