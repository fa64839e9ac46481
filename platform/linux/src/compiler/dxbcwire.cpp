#include "dxbcwire.h"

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
  bool Small(std::uint32_t& value) {
    std::uint64_t wide = 0;
    if (!Number(wide) || wide > 0xffffffffu) {
      return false;
    }
    value = static_cast<std::uint32_t>(wide);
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
  bool AtEnd() const { return at == body.size(); }

private:
  const std::string& body;
  size_t at = 0;
};

std::string Framed(const std::string& body) {
  std::string message;
  message.reserve(sizeof(std::uint64_t) + body.size());
  PutNumber(message, body.size());
  message += body;
  return message;
}

}  // namespace

std::string DxbcWire::EncodeRequest(const void* bytecode, std::size_t length) {
  return Framed(std::string(static_cast<const char*>(bytecode), length));
}

std::string DxbcWire::EncodeReply(const Reply& reply) {
  std::string body;
  PutNumber(body, static_cast<std::uint32_t>(reply.status));
  PutText(body, reply.messages);
  PutText(body, reply.spirv);
  PutNumber(body, reply.inputs.size());
  for (const Element& element : reply.inputs) {
    PutText(body, element.semanticName);
    PutNumber(body, element.semanticIndex);
    PutNumber(body, element.systemValue);
    PutNumber(body, element.registerIndex);
    PutNumber(body, element.mask);
  }
  return Framed(body);
}

bool DxbcWire::DecodeReply(const std::string& body, Reply& reply) {
  Reader reader(body);
  std::uint32_t status = 0;
  std::uint64_t count = 0;
  if (!reader.Small(status) || status > static_cast<std::uint32_t>(Status::OutOfMemory) ||
      !reader.Text(reply.messages) || !reader.Text(reply.spirv) || !reader.Number(count) ||
      count > body.size()) {
    return false;
  }
  reply.status = static_cast<Status>(status);
  reply.inputs.resize(static_cast<size_t>(count));
  for (Element& element : reply.inputs) {
    if (!reader.Text(element.semanticName) || !reader.Small(element.semanticIndex) ||
        !reader.Small(element.systemValue) || !reader.Small(element.registerIndex) ||
        !reader.Small(element.mask)) {
      return false;
    }
  }
  return reader.AtEnd();
}
