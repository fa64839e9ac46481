/*
 * Turns compile requests and replies into length-prefixed messages and back. Fields carry no tags,
 * so each decoder must read them in exactly the order its encoder wrote them. Only a request's
 * head is built here, and its sender sends the source bytes right after it; a reply is built
 * whole. Decoders fill the caller's object as they read, so after false it may hold part of a
 * message.
 */
#include "compilerwire.h"

#include <cstring>

#include "wireformat.h"

using WireFormat::Framed;
using WireFormat::PutNumber;
using WireFormat::PutText;
using WireFormat::Reader;

static_assert(CompilerWire::HeaderSize == WireFormat::HeaderSize, "one header for both programs");

std::string CompilerWire::EncodeRequestHead(const Request& request) {
  std::string head;
  // Keeps the header's place until the length is known.
  PutNumber(head, 0);
  PutNumber(head, request.options.stage == HlslCompiler::Stage::Vertex ? 0 : 1);
  PutNumber(head, request.options.debugInfo ? 1 : 0);
  PutText(head, request.options.entryPoint);
  PutNumber(head, request.options.defines.size());
  for (const auto& define : request.options.defines) {
    PutText(head, define.first);
    PutText(head, define.second);
  }
  PutText(head, request.fileName);
  PutNumber(head, request.source.size());
  // The frame's length counts the source that follows.
  const std::uint64_t body = head.size() - HeaderSize + request.source.size();
  // The header does not count itself: a 100-byte head and a 50-byte source store 100 - 8 + 50 =
  // 142.
  std::memcpy(&head[0], &body, sizeof body);
  return head;
}

std::string CompilerWire::EncodeReply(const HlslCompiler::Result& reply) {
  std::string body;
  PutNumber(body, static_cast<std::uint64_t>(reply.status));
  PutText(body, reply.messages);
  PutText(body, reply.code);
  return Framed(body);
}

std::uint64_t CompilerWire::BodyLength(const char* header) {
  return WireFormat::BodyLength(header);
}

bool CompilerWire::DecodeRequest(const std::string& body, Request& request) {
  Reader reader(body);
  std::uint64_t stage = 0, debugInfo = 0, defines = 0;
  if (!reader.Number(stage) || stage > 1 || !reader.Number(debugInfo) ||
      !reader.Text(request.options.entryPoint) || !reader.Number(defines)) {
    return false;
  }
  request.options.stage = stage == 0 ? HlslCompiler::Stage::Vertex : HlslCompiler::Stage::Pixel;
  request.options.debugInfo = debugInfo != 0;
  request.options.defines.clear();
  // The count reserves nothing ahead, so one larger than the body can hold ends at the first text
  // that cannot be read.
  for (std::uint64_t i = 0; i < defines; i++) {
    std::string name, value;
    if (!reader.Text(name) || !reader.Text(value)) {
      return false;
    }
    request.options.defines.emplace_back(std::move(name), std::move(value));
  }
  return reader.Text(request.fileName) && reader.Rest(request.source);
}

bool CompilerWire::DecodeReply(const std::string& body, HlslCompiler::Result& reply) {
  Reader reader(body);
  std::uint64_t status = 0;
  // OutOfMemory is the highest status accepted; one added after it must raise this bound.
  if (!reader.Number(status) ||
      status > static_cast<std::uint64_t>(HlslCompiler::Status::OutOfMemory)) {
    return false;
  }
  reply.status = static_cast<HlslCompiler::Status>(status);
  return reader.Text(reply.messages) && reader.Text(reply.code) && reader.AtEnd();
}
