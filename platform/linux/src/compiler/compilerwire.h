#pragma once

#include <cstdint>
#include <string>

#include "hlslcompiler.h"

// What the viewer and its compiler program say to each other over their
// socket: one request, one reply, each a message of its own. A message is
// a 64-bit length (in the machine's byte order: both ends are the same
// build) and as many bytes of body.
class CompilerWire {
public:
  struct Request {
    HlslCompiler::Options options;
    std::string fileName;
    std::string source;
  };

  static const size_t HeaderSize = sizeof(std::uint64_t);

  // Whole messages, header included.
  static std::string EncodeRequest(const Request& request);
  static std::string EncodeReply(const HlslCompiler::Result& reply);

  // The body's length from a message's header.
  static std::uint64_t BodyLength(const char* header);

  // False for a body that is not a whole, well-formed message.
  static bool DecodeRequest(const std::string& body, Request& request);
  static bool DecodeReply(const std::string& body, HlslCompiler::Result& reply);
};
