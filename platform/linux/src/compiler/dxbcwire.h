#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the platform and its DXBC translator program say to each other, in
// the form of the HLSL compiler's messages (WireFormat): the request is the bytecode, the reply its
// SPIR-V and the input signature the bytecode declares.
class DxbcWire {
public:
  // One element of a program's input or output signature.
  struct Element {
    std::string semanticName;
    std::uint32_t semanticIndex = 0;
    std::uint32_t systemValue = 0;  // 0 for none; Direct3D's D3D_NAME values
    std::uint32_t registerIndex = 0;
    std::uint32_t mask = 0;
  };

  enum class Status : std::uint32_t { Translated, Refused, OutOfMemory };

  struct Reply {
    Status status = Status::Refused;
    std::string messages;  // the translator's text, when it said any
    std::string spirv;     // SPIR-V bytes, when translated
    std::vector<Element> inputs;
    std::vector<Element> outputs;
  };

  // Whole messages, header included.
  static std::string EncodeRequest(const void* bytecode, std::size_t length);
  static std::string EncodeReply(const Reply& reply);

  // False for a body that is not a whole, well-formed reply.
  static bool DecodeReply(const std::string& body, Reply& reply);
};
