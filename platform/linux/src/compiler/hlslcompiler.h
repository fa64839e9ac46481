#pragma once

#include <string>

#include <d3dcommon.h>

// HLSL to SPIR-V for Vulkan 1.1 through shaderc. The program's interface is
// kept in the form the device matches against Direct3D's:
// - every stage input and output carries its HLSL semantic as a
//   UserSemantic decoration (SPV_GOOGLE_hlsl_functionality1);
// - register(bN) becomes descriptor set 0, binding N, unshifted;
// - matrices keep HLSL's column-major default, and constant-buffer members
//   keep HLSL's packing offsets.
class HlslCompiler {
public:
  enum class Stage { Vertex, Pixel };

  struct Options {
    Stage stage;
    const char* entryPoint;
    const D3D_SHADER_MACRO* defines;  // null, or ended by a null name
    bool debugInfo;
  };

  // Compiles source; fileName names it in the compiler's messages. On
  // success *code holds the SPIR-V words; *messages (when messages is
  // given) holds the compiler's text whenever there is any, failure or not.
  // A program that does not compile gives E_FAIL.
  static HRESULT Compile(const std::string& source, const std::string& fileName,
                         const Options& options, ID3D10Blob** code, ID3D10Blob** messages);
};
