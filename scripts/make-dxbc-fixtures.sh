#!/usr/bin/env bash
# Remakes the DXBC fixtures (tests/d3d11/programs/compiled/*.cso) that the
# Linux build's tests load: the conformance suite's programs, two of the
# Linux platform's own tests' and the viewer's four shaders, compiled by
# the Windows build's csocompile under Wine, with Wine's compiler, as a
# Windows program would ship them. Run it after changing one of those
# programs, and check the files in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset windows >/dev/null
cmake --build --preset windows --target csocompile >/dev/null
tool=$root/build/windows/bin/csocompile.exe
out=$root/tests/d3d11/programs/compiled
mkdir -p "$out"

winpath() { echo "Z:${1//\//\\}"; }
arguments=()
add() {  # SOURCE ENTRY PROFILE NAME
  arguments+=("$(winpath "$1")" "$2" "$3" "$(winpath "$out/$4")")
}
programs=$root/tests/d3d11/programs
add "$programs/vertexcolor.vs" ColorVertexShader vs_4_0 vertexcolor.vs_4_0.cso
add "$programs/vertexcolor.vs" ColorVertexShader vs_5_0 vertexcolor.vs_5_0.cso
add "$programs/vertexcolor.ps" ColorPixelShader ps_4_0 vertexcolor.ps_4_0.cso
add "$programs/vertexcolor.ps" ColorPixelShader ps_5_0 vertexcolor.ps_5_0.cso
add "$programs/twocolors.vs" TwoColorVertexShader vs_5_0 twocolors.vs_5_0.cso
add "$programs/constants.vs" ConstantsVertexShader vs_5_0 constants.vs_5_0.cso
add "$programs/swapcolor.ps" SwapColorPixelShader ps_5_0 swapcolor.ps_5_0.cso
add "$programs/textured.vs" TexturedVertexShader vs_5_0 textured.vs_5_0.cso
add "$programs/textured.ps" TexturedPixelShader ps_5_0 textured.ps_5_0.cso
add "$programs/textured.ps" TwoTexturesPixelShader ps_5_0 twotextures.ps_5_0.cso
add "$programs/vertextexture.vs" VertexTextureShader vs_5_0 vertextexture.vs_5_0.cso
add "$programs/vertexsample.vs" VertexSampleShader vs_5_0 vertexsample.vs_5_0.cso
platformprograms=$root/tests/d3d11platform/programs
add "$platformprograms/reordered.vs" ReorderedVertexShader vs_5_0 reordered.vs_5_0.cso
add "$platformprograms/reordered.ps" ReorderedPixelShader ps_5_0 reordered.ps_5_0.cso
viewer=$root/shaders
add "$viewer/color.vs" ColorVertexShader vs_5_0 color.vs_5_0.cso
add "$viewer/color.ps" ColorPixelShader ps_5_0 color.ps_5_0.cso
add "$viewer/light.vs" LightVertexShader vs_5_0 light.vs_5_0.cso
add "$viewer/light.ps" LightPixelShader ps_5_0 light.ps_5_0.cso

# No screen is needed; the Windows build's own Wine prefix is used.
unset DISPLAY WAYLAND_DISPLAY
runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime "$root/cmake/wine-run.sh" "$tool" "${arguments[@]}"
ls -l "$out"
