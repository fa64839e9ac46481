#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the backend needs to know about a SPIR-V program, read from its words:
// the stage, the entry point, the inputs and outputs with their HLSL
// semantics and locations, and the resources (uniform buffers, sampled images, samplers)
// with their bindings. It can renumber the bindings of its own copy.
class SpirvModule {
public:
  enum class Stage { Unknown, Vertex, Fragment, Other };

  struct Variable {
    std::uint32_t id = 0;
    std::string semantic;          // as written, "" when none
    std::uint32_t location = ~0u;  // ~0u when none (built-ins)
    std::size_t locationWord = 0;  // where the location is written, 0 for none
  };

  enum class Kind { UniformBuffer, Image, Sampler };
  // How an image is declared, which the view bound to it must match.
  enum class ImageType { None, Texture2D, Texture2DArray, TextureCube, TextureCubeArray };

  struct Resource {
    Kind kind = Kind::UniformBuffer;
    std::uint32_t id = 0;
    std::uint32_t binding = 0;
    std::size_t bindingWord = 0;
    std::size_t setWord = 0;
    ImageType image = ImageType::None;
  };

  // False when the words are not a SPIR-V module with exactly one entry point.
  bool Parse(const void* code, std::size_t bytes);

  Stage GetStage() const { return stage; }
  const std::string& EntryPoint() const { return entryPoint; }
  const std::vector<Variable>& Inputs() const { return inputs; }
  const std::vector<Variable>& Outputs() const { return outputs; }
  // In binding order.
  const std::vector<Resource>& Resources() const { return resources; }
  // Resources other than those (storage, texel buffers, arrays of them).
  bool HasOtherResources() const { return otherResources; }
  // Whether the program reads the vertex or the instance index built-in.
  bool ReadsVertexIndex() const { return vertexIndex; }
  bool ReadsInstanceIndex() const { return instanceIndex; }

  // Gives the input at location the semantic it was declared with, for
  // programs whose SPIR-V does not carry semantics (those translated from
  // DXBC, whose signature names them). False when no input is there.
  bool NameInput(std::uint32_t location, const std::string& semantic);
  bool NameOutput(std::uint32_t location, const std::string& semantic);
  // Moves input number index (of Inputs()) to location, in the words too.
  // False for a built-in.
  bool MoveInput(std::size_t index, std::uint32_t location);

  // Moves every resource to descriptor set 0, binding + shift.
  void ShiftBindings(std::uint32_t shift);

  const std::vector<std::uint32_t>& Words() const { return words; }
  // The words without the HLSL decorations (semantics, user types), which
  // Vulkan only accepts with an extension and which drivers do not need.
  std::vector<std::uint32_t> DeviceWords() const;

private:
  std::vector<std::uint32_t> words;
  Stage stage = Stage::Unknown;
  std::string entryPoint;
  std::vector<Variable> inputs;
  std::vector<Variable> outputs;
  std::vector<Resource> resources;
  bool otherResources = false;
  bool vertexIndex = false;
  bool instanceIndex = false;
};

// Splits an HLSL semantic into its name and index ("TEXCOORD1" is TEXCOORD, 1;
// "POSITION" is POSITION, 0).
void SplitSemantic(const std::string& semantic, std::string* name, std::uint32_t* index);
// Semantic names compare without regard to case, as in Direct3D.
bool SameSemanticName(const std::string& a, const std::string& b);
