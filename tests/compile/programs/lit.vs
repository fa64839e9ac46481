// Lights a vertex with one point light. The matrices arrive transposed at b0
// and are read with the default column-major packing, so mul(row vector, M)
// applies M itself. The light and material record at b1 packs its vectors
// at 12-byte strides, which HLSL's own packing would not reproduce, so it is
// read from a float4 array, three floats at a time.

cbuffer MatrixConstants : register(b0)
{
    matrix worldMatrix;
    matrix viewMatrix;
    matrix projectionMatrix;
};

cbuffer LightMaterialConstants : register(b1)
{
    float4 lightMaterial[7];
};

struct LitInput
{
    float3 position : POSITION;
    float3 normal : NORMAL;
};

struct LitOutput
{
    float4 position : SV_POSITION;
    float4 colour : COLOR;
};

LitOutput LightVertexShader(LitInput input)
{
    float3 lightPosition = lightMaterial[0].xyz;
    float3 secondColour = float3(lightMaterial[0].w, lightMaterial[1].xy);
    float3 firstColour = float3(lightMaterial[1].zw, lightMaterial[2].x);
    float3 cameraPosition = lightMaterial[2].yzw;
    float3 Ke = lightMaterial[3].xyz;
    float3 Ka = float3(lightMaterial[3].w, lightMaterial[4].xy);
    float3 Kd = float3(lightMaterial[4].zw, lightMaterial[5].x);
    float3 Ks = lightMaterial[5].yzw;
    float specularPower = lightMaterial[6].x;

    float4 world = mul(float4(input.position, 1.0f), worldMatrix);
    float3 normal = normalize(mul(input.normal, (float3x3)worldMatrix));
    float3 toLight = normalize(lightPosition - world.xyz);
    float3 toEye = normalize(cameraPosition - world.xyz);
    float3 halfway = normalize(toLight + toEye);

    float diffuse = max(dot(normal, toLight), 0.0f);
    float specular = 0.0f;
    if (diffuse > 0.0f)
    {
        specular = pow(saturate(dot(normal, halfway)), specularPower);
    }

    LitOutput output;
    output.position = mul(mul(world, viewMatrix), projectionMatrix);
    output.colour.rgb = Ke + Ka * secondColour + Kd * firstColour * diffuse
        + Ks * firstColour * specular;
    output.colour.a = 1.0f;
    return output;
}
