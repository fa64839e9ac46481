#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The form both helper programs' messages take on their sockets (the HLSL
// compiler's and the DXBC translator's): a 64-bit length, in the machine's
// byte order (both ends are the same build), then as many bytes of body;
// a body is numbers of 64 bits and texts, each text its length and bytes.
namespace WireFormat {

constexpr std::size_t HeaderSize = sizeof(std::uint64_t);

void PutNumber(std::string& out, std::uint64_t value);
void PutText(std::string& out, std::string_view text);
// The whole message of body: its header, then body.
std::string Framed(const std::string& body);
// The body's length from a message's header.
std::uint64_t BodyLength(const char* header);

// Reads a body from the front, failing once past its end.
class Reader {
public:
  explicit Reader(const std::string& body) : body(body) {}

  bool Number(std::uint64_t& value);
  // A number that fits in 32 bits.
  bool Small(std::uint32_t& value);
  bool Text(std::string& text);
  // The rest of the body, after its length, without a copy.
  bool Rest(std::string_view& text);
  bool AtEnd() const { return at == body.size(); }

private:
  const std::string& body;
  std::size_t at = 0;
};

}  // namespace WireFormat
