/*
 * Packs translation requests and replies into framed messages and unpacks reply bodies.
 * EncodeReply and DecodeReply must handle the same fields in the same order: status, messages,
 * SPIR-V, then inputs and outputs, each list led by its count.
 */
#include "dxbcwire.h"

#include "wireformat.h"

using WireFormat::Framed;
using WireFormat::PutNumber;
using WireFormat::PutText;
using WireFormat::Reader;

// The bytecode is the whole body, so it needs no length of its own within the frame.
std::string DxbcWire::EncodeRequest(const void* bytecode, std::size_t length) {
  return Framed(std::string(static_cast<const char*>(bytecode), length));
}

std::string DxbcWire::EncodeReply(const Reply& reply) {
  std::string body;
  PutNumber(body, static_cast<std::uint32_t>(reply.status));
  PutText(body, reply.messages);
  PutText(body, reply.spirv);
  for (const std::vector<Element>* signature : {&reply.inputs, &reply.outputs}) {
    PutNumber(body, signature->size());
    for (const Element& element : *signature) {
      PutText(body, element.semanticName);
      PutNumber(body, element.semanticIndex);
      PutNumber(body, element.systemValue);
      PutNumber(body, element.registerIndex);
      PutNumber(body, element.mask);
    }
  }
  return Framed(body);
}

// Takes the body without its header. On false, reply may be partly filled.
bool DxbcWire::DecodeReply(const std::string& body, Reply& reply) {
  Reader reader(body);
  std::uint32_t status = 0;
  // The range check comes before the cast, so Status holds only its declared values; OutOfMemory
  // must remain the last of them.
  if (!reader.Small(status) || status > static_cast<std::uint32_t>(Status::OutOfMemory) ||
      !reader.Text(reply.messages) || !reader.Text(reply.spirv)) {
    return false;
  }
  reply.status = static_cast<Status>(status);
  for (std::vector<Element>* signature : {&reply.inputs, &reply.outputs}) {
    std::uint64_t count = 0;
    // Checked before the resize, so that a corrupt count cannot ask for a huge allocation.
    if (!reader.Number(count) || count > body.size()) {
      return false;
    }
    signature->resize(static_cast<size_t>(count));
    for (Element& element : *signature) {
      if (!reader.Text(element.semanticName) || !reader.Small(element.semanticIndex) ||
          !reader.Small(element.systemValue) || !reader.Small(element.registerIndex) ||
          !reader.Small(element.mask)) {
        return false;
      }
    }
  }
  // Bytes left over make the reply malformed.
  return reader.AtEnd();
}
