#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// HLSL to SPIR-V for Vulkan 1.1 through shaderc. The program's interface is
// kept in the form the device matches against Direct3D's:
// - every stage input and output carries its HLSL semantic as a
//   UserSemantic decoration (SPV_GOOGLE_hlsl_functionality1);
// - register(bN) becomes descriptor set 0, binding N, unshifted;
// - matrices keep HLSL's column-major default, and constant-buffer members
//   keep HLSL's packing offsets.
// Only the compiler program (compilerhelper/) runs this: the library can
// crash on malformed sources, and must not take the viewer with it.
class HlslCompiler {
public:
  enum class Stage { Vertex, Pixel };

  struct Options {
    Stage stage = Stage::Vertex;
    std::string entryPoint;
    std::vector<std::pair<std::string, std::string>> defines;  // name, value
    bool debugInfo = false;
  };

  enum class Status {
    Compiled,
    Failed,       // the source did not compile
    OutOfMemory,  // no compiler or no result could be made
  };

  struct Result {
    Status status = Status::Failed;
    std::string code;      // SPIR-V words, when compiled
    std::string messages;  // the compiler's text, failure or not; may be empty
  };

  // Compiles source; fileName names it in the compiler's messages.
  static Result Compile(std::string_view source, const std::string& fileName,
                        const Options& options);
};
