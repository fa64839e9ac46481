/*
 * Builds length-prefixed messages by appending to a string and takes their bodies apart again with
 * a Reader, whose position only moves forward, so a body has to be read in the order it was
 * written.
 */
#include "wireformat.h"

#include <cstring>

namespace WireFormat {

void PutNumber(std::string& out, std::uint64_t value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof bytes);
}

void PutText(std::string& out, std::string_view text) {
  PutNumber(out, text.size());
  out += text;
}

std::string Framed(const std::string& body) {
  std::string message;
  message.reserve(HeaderSize + body.size());
  PutNumber(message, body.size());
  message += body;
  return message;
}

std::uint64_t BodyLength(const char* header) {
  std::uint64_t length;
  std::memcpy(&length, header, sizeof length);
  return length;
}

bool Reader::Number(std::uint64_t& value) {
  // The position never passes the body's size, so the subtraction cannot wrap.
  if (body.size() - at < sizeof value) {
    return false;
  }
  std::memcpy(&value, body.data() + at, sizeof value);
  at += sizeof value;
  return true;
}

bool Reader::Small(std::uint32_t& value) {
  std::uint64_t wide = 0;
  if (!Number(wide) || wide > 0xffffffffu) {
    return false;
  }
  value = static_cast<std::uint32_t>(wide);
  return true;
}

bool Reader::Text(std::string& text) {
  std::uint64_t length = 0;
  // Checked before the length is narrowed or added to the position, so a huge one cannot wrap past
  // the test.
  if (!Number(length) || length > body.size() - at) {
    return false;
  }
  text.assign(body, at, static_cast<std::size_t>(length));
  at += static_cast<std::size_t>(length);
  return true;
}

bool Reader::Rest(std::string_view& text) {
  std::uint64_t length = 0;
  if (!Number(length) || length != body.size() - at) {
    return false;
  }
  // The view points into the body the Reader refers to and holds only while that string lives
  // unchanged.
  text = std::string_view(body.data() + at, static_cast<std::size_t>(length));
  at = body.size();
  return true;
}

}  // namespace WireFormat
