/*
 * Finds the output signature in a DXBC container and unpacks its elements. ReadOutputs checks the
 * header, walks the table of chunk offsets and stops at the first output signature chunk, whose
 * tag decides the element layout that ReadElements then follows. Reads go through Bytes, a view
 * that owns nothing and refuses offsets outside its range, so the bytecode must outlive it.
 */
#include "dxbcsignature.h"

#include <cstdint>
#include <cstring>

namespace {

// Copied as memory, as Word copies the container's bytes, so the two compare equal in either byte
// order.
std::uint32_t Tag(const char (&name)[5]) {
  std::uint32_t tag;
  std::memcpy(&tag, name, 4);
  return tag;
}

class Bytes {
public:
  Bytes(const unsigned char* data, std::size_t size) : data(data), size(size) {}

  bool Word(std::size_t at, std::uint32_t& value) const {
    // Testing at first keeps size - at from wrapping: with 10 bytes, 6 is the last offset that
    // passes.
    if (at > size || size - at < 4) {
      return false;
    }
    std::memcpy(&value, data + at, 4);
    return true;
  }
  bool Byte(std::size_t at, std::uint32_t& value) const {
    if (at >= size) {
      return false;
    }
    value = data[at];
    return true;
  }
  // A string that ends inside the bytes.
  bool Text(std::size_t at, std::string& text) const {
    if (at >= size) {
      return false;
    }
    const void* end = std::memchr(data + at, '\0', size - at);
    if (end == nullptr) {
      return false;
    }
    text.assign(reinterpret_cast<const char*>(data + at),
                static_cast<const unsigned char*>(end) - (data + at));
    return true;
  }
  // Unchecked: the caller must have shown that the range lies inside these bytes.
  Bytes From(std::size_t at, std::size_t length) const { return Bytes(data + at, length); }
  std::size_t Size() const { return size; }

private:
  const unsigned char* data;
  std::size_t size;
};

bool ReadElements(const Bytes& chunk, std::size_t stride, std::size_t first,
                  std::vector<DxbcWire::Element>& elements) {
  std::uint32_t count = 0;
  // The bound keeps a false count from running the loop long. It ignores the 8 bytes before the
  // elements: 100 bytes at stride 24 allow 4 though only 3 fit, so each read below is checked too.
  if (!chunk.Word(0, count) || count > chunk.Size() / stride) {
    return false;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = 8 + i * stride + first;
    std::uint32_t name = 0;
    DxbcWire::Element element;
    // The name is an offset from the chunk's start. Elements already appended stay when a later
    // one fails.
    if (!chunk.Word(at, name) || !chunk.Text(name, element.semanticName) ||
        !chunk.Word(at + 4, element.semanticIndex) || !chunk.Word(at + 8, element.systemValue) ||
        !chunk.Word(at + 16, element.registerIndex) || !chunk.Byte(at + 20, element.mask)) {
      return false;
    }
    elements.push_back(element);
  }
  return true;
}

}  // namespace

bool DxbcSignature::ReadOutputs(const void* bytecode, std::size_t length,
                                std::vector<DxbcWire::Element>& elements) {
  const Bytes container(static_cast<const unsigned char*>(bytecode), length);
  std::uint32_t magic = 0, total = 0, chunks = 0;
  if (!container.Word(0, magic) || magic != Tag("DXBC") || !container.Word(24, total) ||
      total > length || !container.Word(28, chunks) || chunks > length / 4) {
    return false;
  }
  for (std::uint32_t i = 0; i < chunks; ++i) {
    std::uint32_t offset = 0, tag = 0, size = 0;
    // The read at offset + 4 proves that offset + 8 is within length, so the subtraction cannot
    // wrap.
    if (!container.Word(32 + 4 * std::size_t(i), offset) || !container.Word(offset, tag) ||
        !container.Word(std::size_t(offset) + 4, size) || size > length - offset - 8) {
      return false;
    }
    const Bytes chunk = container.From(std::size_t(offset) + 8, size);
    // Each form's elements: (stream,) name, index, system value, component
    // type, register, mask (, minimum precision).
    if (tag == Tag("OSGN")) {
      return ReadElements(chunk, 24, 0, elements);
    }
    if (tag == Tag("OSG5")) {
      return ReadElements(chunk, 28, 4, elements);
    }
    if (tag == Tag("OSG1")) {
      return ReadElements(chunk, 32, 4, elements);
    }
  }
  return true;
}
