#include "compilerwire.h"

#include <cstring>

namespace {

void PutNumber(std::string& out, std::uint64_t value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof bytes);
}

void PutText(std::string& out, const std::string& text) {
  PutNumber(out, text.size());
  out += text;
}

// Reads a body from the front, failing once past its end.
class Reader {
public:
  explicit Reader(const std::string& body) : body(body) {}

  bool Number(std::uint64_t& value) {
    if (body.size() - at < sizeof value) {
      return false;
    }
    std::memcpy(&value, body.data() + at, sizeof value);
    at += sizeof value;
    return true;
  }
  bool Text(std::string& text) {
    std::uint64_t length = 0;
    if (!Number(length) || length > body.size() - at) {
      return false;
    }
    text.assign(body, at, static_cast<size_t>(length));
    at += static_cast<size_t>(length);
    return true;
  }
  // The rest of the body, after its length.
  bool Rest(std::string_view& text) {
    std::uint64_t length = 0;
    if (!Number(length) || length != body.size() - at) {
      return false;
    }
    text = std::string_view(body.data() + at, static_cast<size_t>(length));
    at = body.size();
    return true;
  }
  bool AtEnd() const { return at == body.size(); }

private:
  const std::string& body;
  size_t at = 0;
};

std::string Framed(const std::string& body) {
  std::string message;
  message.reserve(CompilerWire::HeaderSize + body.size());
  PutNumber(message, body.size());
  message += body;
  return message;
}

}  // namespace

std::string CompilerWire::EncodeRequestHead(const Request& request) {
  std::string head;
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
  std::uint64_t length;
  std::memcpy(&length, header, sizeof length);
  return length;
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
  if (!reader.Number(status) ||
      status > static_cast<std::uint64_t>(HlslCompiler::Status::OutOfMemory)) {
    return false;
  }
  reply.status = static_cast<HlslCompiler::Status>(status);
  return reader.Text(reply.messages) && reader.Text(reply.code) && reader.AtEnd();
}
