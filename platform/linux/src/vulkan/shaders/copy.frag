#version 450
// Each target pixel takes the source pixel at the same place, unfiltered;
// writing it to the target's format does the conversion.
layout(set = 0, binding = 0) uniform sampler2D source;
layout(location = 0) out vec4 colour;

void main() {
  colour = texelFetch(source, ivec2(gl_FragCoord.xy), 0);
}
