// Places each vertex and passes its colour on unchanged.
//
// The matrices arrive transposed at b0 and are read with the default
// column-major packing, so mul(row vector, M) applies M itself.

cbuffer MatrixConstants : register(b0)
{
    matrix worldMatrix;
    matrix viewMatrix;
    matrix projectionMatrix;
};

struct VertexInput
{
    float3 position : POSITION;
    float4 color : COLOR;
};

struct PixelInput
{
    float4 position : SV_POSITION;
    float4 color : COLOR;
};

PixelInput ColorVertexShader(VertexInput input)
{
    PixelInput output;
    output.position = mul(float4(input.position, 1.0f), worldMatrix);
    output.position = mul(output.position, viewMatrix);
    output.position = mul(output.position, projectionMatrix);
    output.color = input.color;
    return output;
}
