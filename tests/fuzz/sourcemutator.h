#pragma once

#include <cstdint>
#include <random>
#include <string>

// Shader sources an author might leave half-edited: a working source with
// 1 to 8 edits, each inserting an HLSL token, cutting a span or repeating
// one. The same seed gives the same sources on every build.
class SourceMutator {
public:
  explicit SourceMutator(std::uint32_t seed);

  std::string Mutate(const std::string& source);
  // A number below count, from the same sequence.
  std::uint32_t Below(std::uint32_t count);

private:
  void InsertToken(std::string& source);
  void Cut(std::string& source);
  void Repeat(std::string& source);

  // mt19937's sequence is fixed by the standard; the distributions are
  // not, so numbers are taken from it directly.
  std::mt19937 generator;
};

// The case count and seed of a fuzz run: ENGINE_FUZZ_CASES and
// ENGINE_FUZZ_SEED when set, fallback and the fixed seed otherwise.
std::uint32_t FuzzCases(std::uint32_t fallback);
std::uint32_t FuzzSeed();
