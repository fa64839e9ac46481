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

// The float at byte offset 4 * index of the record.
float RecordFloat(uint index)
{
    return record[index / 4][index % 4];
}

PixelInputType ConstantsVertexShader(VertexInputType input)
{
    PixelInputType output;
    output.position = mul(float4(input.position, 1.0f), worldMatrix);
    output.position = mul(output.position, viewMatrix);
    output.position = mul(output.position, projectionMatrix);

    // Bytes 16 (second field, y), 44 (fourth field, z), 80 (seventh field,
    // z) and 96 (the last field, a single float).
    output.color = float4(RecordFloat(4), RecordFloat(11), RecordFloat(20), RecordFloat(24));
    return output;
}
