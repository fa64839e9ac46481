// Included by shade.hlsli: includes nest.

#define SHADE_COLOR float4(0.0f, 0.5f, 1.0f, 1.0f)
