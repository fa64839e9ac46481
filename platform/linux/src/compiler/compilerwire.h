#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hlslcompiler.h"

// What the viewer and its compiler program say to each other over their
// socket: one request, one reply, each a message of its own, in the form
// WireFormat says. A request's source is its last field, so that it goes
// on the wire from the buffer it was read into.
class CompilerWire {
public:
  struct Request {
    HlslCompiler::Options options;
    std::string fileName;
    // The source's bytes, held by whoever made the request (the file's
    // buffer; the received body at the program's end).
    std::string_view source;
  };

  static const size_t HeaderSize = sizeof(std::uint64_t);

  // A request's message up to its source's bytes, which follow it as they
  // are; a whole reply, header included.
  static std::string EncodeRequestHead(const Request& request);
  static std::string EncodeReply(const HlslCompiler::Result& reply);

  // The body's length from a message's header.
  static std::uint64_t BodyLength(const char* header);

  // False for a body that is not a whole, well-formed message. A request's
  // source points into body.
  static bool DecodeRequest(const std::string& body, Request& request);
  static bool DecodeReply(const std::string& body, HlslCompiler::Result& reply);
};
