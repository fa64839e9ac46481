/*
 * Makes damaged variants of shader source text for fuzzing, and reads the size and seed of a run
 * from the environment. The random choices are all drawn from one generator, so a result depends
 * on the seed and on the draws made before it: adding, dropping or reordering a draw changes the
 * sources that follow. Mutate works on a copy and passes it through the edits in turn, so a later
 * edit can cut or repeat what an earlier one inserted.
 */
#include "sourcemutator.h"

#include <cstdlib>
#include <iterator>

namespace {

// Tokens of the language, and of its preprocessor, that change what a
// source means when they land in the wrong place.
const char* const Tokens[] = {
    "{",
    "}",
    "(",
    ")",
    "[",
    "]",
    ";",
    ",",
    ":",
    ".",
    "=",
    "+",
    "*",
    "-",
    "/",
    "<",
    ">",
    "\"",
    "'",
    "#",
    "\\",
    "\n",
    " ",
    "0",
    "1.0f",
    "-1",
    "1e99",
    "0x7fffffff",
    "float",
    "float2",
    "float3",
    "float4",
    "float4x4",
    "matrix",
    "int",
    "uint",
    "bool",
    "void",
    "struct",
    "cbuffer",
    "register(b0)",
    "register(b99)",
    ": register(t0)",
    "packoffset(c1)",
    "return",
    "if",
    "else",
    "for",
    "while",
    "do",
    "switch",
    "case",
    "break",
    "discard",
    "static",
    "const",
    "uniform",
    "in",
    "out",
    "inout",
    "Texture2D",
    "SamplerState",
    "SV_POSITION",
    "SV_TARGET",
    "POSITION",
    "NORMAL",
    "COLOR",
    "TEXCOORD0",
    "input",
    "output",
    "mul",
    "dot",
    "normalize",
    "saturate",
    "pow",
    "lerp",
    "[unroll]",
    "[loop]",
    "#define",
    "#define X",
    "#if",
    "#ifdef X",
    "#else",
    "#endif",
    "#include \"x\"",
    "#pragma",
    "#line 1",
    "__LINE__",
    "/*",
    "*/",
    "//",
    "typedef",
    "template",
    "<float>",
    "sizeof",
    "namespace",
    "...",
};

}  // namespace

SourceMutator::SourceMutator(std::uint32_t seed) : generator(seed) {}

std::uint32_t SourceMutator::Below(std::uint32_t count) {
  // A count of 0 gives 0 without a draw, which avoids a remainder by zero.
  return count == 0 ? 0 : static_cast<std::uint32_t>(generator() % count);
}

std::string SourceMutator::Mutate(const std::string& source) {
  std::string mutated = source;
  // Below(8) gives 0 to 7, hence 1 to 8 edits; a Cut or Repeat that meets empty text still counts
  // as one.
  const std::uint32_t edits = 1 + Below(8);
  for (std::uint32_t i = 0; i < edits; i++) {
    switch (Below(3)) {
      case 0:
        InsertToken(mutated);
        break;
      case 1:
        Cut(mutated);
        break;
      default:
        Repeat(mutated);
        break;
    }
  }
  return mutated;
}

void SourceMutator::InsertToken(std::string& source) {
  const char* token = Tokens[Below(static_cast<std::uint32_t>(std::size(Tokens)))];
  // The + 1 lets the token land after the last character, and makes 0 the one choice for an empty
  // source.
  const std::uint32_t at = Below(static_cast<std::uint32_t>(source.size()) + 1);
  source.insert(at, token);
}

void SourceMutator::Cut(std::string& source) {
  if (source.empty()) {
    return;
  }
  const std::uint32_t at = Below(static_cast<std::uint32_t>(source.size()));
  const std::uint32_t length = 1 + Below(40);
  // erase stops at the end of the text: with 10 characters, at = 7 and length = 40, the last 3 go.
  source.erase(at, length);
}

void SourceMutator::Repeat(std::string& source) {
  if (source.empty()) {
    return;
  }
  const std::uint32_t from = Below(static_cast<std::uint32_t>(source.size()));
  // Copied out before the insert, as the span goes back into the string it came from. substr stops
  // at the end too.
  const std::string span = source.substr(from, 1 + Below(80));
  source.insert(Below(static_cast<std::uint32_t>(source.size()) + 1), span);
}

namespace {

std::uint32_t FromEnvironment(const char* name, std::uint32_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') {
    return fallback;
  }
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  // end must have reached the terminator, so "12x" or "abc" gives the fallback rather than a
  // partial number.
  return *end == '\0' ? static_cast<std::uint32_t>(value) : fallback;
}

}  // namespace

std::uint32_t FuzzCases(std::uint32_t fallback) {
  return FromEnvironment("ENGINE_FUZZ_CASES", fallback);
}

std::uint32_t FuzzSeed() {
  return FromEnvironment("ENGINE_FUZZ_SEED", 20261224u);
}
