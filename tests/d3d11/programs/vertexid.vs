// Places vertices by their IDs alone, with no input layout: IDs 0 to 5 make
// a green quad over the left half of the target, 6 to 11 a red one over the
// right half. IdShader adds a per-instance offset and colour: instance n
// moves its quad down into row band n of four, IDs 0 to 5 still on the left.

struct PixelInputType
{
    float4 position : SV_POSITION;
    float4 color : COLOR;
};

// The corners of a unit quad's two triangles, (0, 0) (0, 1) (1, 1) and
// (0, 0) (1, 1) (1, 0), in arithmetic that every compiler takes (no arrays,
// branches or functions).
#define CORNER(k) float2((float)((k) == 2) + (float)((k) >= 4), \
                         (float)((k) == 1) + (float)((k) == 2) + (float)((k) == 4))

PixelInputType VertexIdShader(uint id : SV_VertexID)
{
    PixelInputType output;
    float2 corner = CORNER(id % 6);
    float right = (float)(id / 6);
    output.position = float4(right - 1.0f + corner.x, corner.y * 2.0f - 1.0f, 0.5f, 1.0f);
    output.color = float4(right, 1.0f - right, 0, 1);
    return output;
}

struct InstanceInputType
{
    float4 color : COLOR;
};

PixelInputType InstanceIdShader(uint id : SV_VertexID, uint instance : SV_InstanceID,
                                InstanceInputType input)
{
    PixelInputType output;
    float2 corner = CORNER(id % 6);
    float right = (float)(id / 6);
    float top = 1.0f - 0.5f * instance;
    output.position = float4(right - 1.0f + corner.x, top - 0.5f + corner.y * 0.5f, 0.5f, 1.0f);
    output.color = input.color;
    return output;
}

struct BandInputType
{
    float4 color : COLOR;
    float top : TEXCOORD;
};

// The same as InstanceIdShader, the band read from per-instance data.
PixelInputType InstanceDataShader(uint id : SV_VertexID, BandInputType input)
{
    PixelInputType output;
    float2 corner = CORNER(id % 6);
    float right = (float)(id / 6);
    output.position = float4(right - 1.0f + corner.x, input.top - 0.5f + corner.y * 0.5f, 0.5f, 1.0f);
    output.color = input.color;
    return output;
}
