/*
 * Patches a SPIR-V vertex module so that its entry point stores 1.0 to a PointSize output. A first
 * pass checks the instruction lengths and notes the insertion places and any type or constant ids
 * that can be reused. Add then declares just what is missing, and a second pass copies the module
 * into a new vector with the additions spliced in where SPIR-V's section order allows them. The
 * caller's vector changes only in the final swap, so an early return leaves it as it was.
 */
#include "spirvpointsize.h"

#include <initializer_list>

namespace {

const std::uint32_t OpEntryPoint = 15;
const std::uint32_t OpTypeFloat = 22;
const std::uint32_t OpTypePointer = 32;
const std::uint32_t OpConstant = 43;
const std::uint32_t OpFunction = 54;
const std::uint32_t OpFunctionEnd = 56;
const std::uint32_t OpVariable = 59;
const std::uint32_t OpStore = 62;
const std::uint32_t OpDecorate = 71;
const std::uint32_t OpMemberDecorate = 72;
const std::uint32_t OpReturn = 253;
const std::uint32_t DecorationBuiltIn = 11;
const std::uint32_t BuiltInPointSize = 1;
const std::uint32_t StorageOutput = 3;
const std::uint32_t ModelVertex = 0;
const std::uint32_t One = 0x3f800000;  // 1.0f

// An instruction's first word: Word(OpStore, 3) is 0x0003003e.
std::uint32_t Word(std::uint32_t opcode, std::uint32_t count) {
  return opcode | (count << 16);
}

bool IsTypeOrGlobal(std::uint32_t opcode) {
  // Types (OpTypeVoid to OpTypeForwardPointer), constants and variables.
  return (opcode >= 19 && opcode <= 39) || (opcode >= 41 && opcode <= 52) || opcode == OpVariable;
}

}  // namespace

namespace SpirvPointSize {

bool Add(std::vector<std::uint32_t>* module) {
  std::vector<std::uint32_t>& words = *module;
  if (words.size() < 5) {
    return false;
  }
  // Zero means not found throughout: instructions start at word 5, and 0 is no valid id.
  std::size_t entryAt = 0, firstGlobal = 0, firstFunction = 0;
  std::uint32_t entryFunction = 0, floatType = 0, pointerType = 0, one = 0;
  std::size_t returns = 0;
  for (std::size_t at = 5; at < words.size();) {
    const std::uint32_t opcode = words[at] & 0xffff;
    const std::uint32_t count = words[at] >> 16;
    if (count == 0 || at + count > words.size()) {
      return false;
    }
    if (opcode == OpEntryPoint && count >= 4) {
      // A first entry point of another model ends with true, while any further one after a vertex
      // entry point ends with false.
      if (entryAt != 0 || words[at + 1] != ModelVertex) {
        return entryAt == 0;  // not a vertex program: nothing to add
      }
      entryAt = at;
      entryFunction = words[at + 2];
    } else if ((opcode == OpDecorate && count >= 4 && words[at + 2] == DecorationBuiltIn &&
                words[at + 3] == BuiltInPointSize) ||
               (opcode == OpMemberDecorate && count >= 5 && words[at + 3] == DecorationBuiltIn &&
                words[at + 4] == BuiltInPointSize)) {
      return true;  // the program has a point size of its own
    } else if (opcode == OpTypeFloat && count == 3 && words[at + 2] == 32 && floatType == 0) {
      floatType = words[at + 1];
    } else if (opcode == OpTypePointer && count == 4 && words[at + 2] == StorageOutput &&
               words[at + 3] == floatType && floatType != 0 && pointerType == 0) {
      // A type is declared before it is used, so floatType is known by the time a pointer to it
      // appears.
      pointerType = words[at + 1];
    } else if (opcode == OpConstant && count == 4 && words[at + 1] == floatType && floatType != 0 &&
               words[at + 3] == One && one == 0) {
      one = words[at + 2];
    } else if (opcode == OpFunction && firstFunction == 0) {
      firstFunction = at;
    } else if (opcode == OpReturn) {
      ++returns;  // of any function: enough room for those of the entry point
    }
    if (firstGlobal == 0 && firstFunction == 0 && IsTypeOrGlobal(opcode)) {
      firstGlobal = at;
    }
    at += count;
  }
  if (entryAt == 0 || firstGlobal == 0 || firstFunction == 0) {
    return false;
  }

  std::uint32_t bound = words[3];
  // What is added: at most a type, a pointer type, a constant and the
  // variable, 15 words.
  std::uint32_t declared[15];
  // With nothing to reuse, the four take 3 + 4 + 4 + 4 words; a further declaration needs a larger
  // array.
  std::size_t declaredCount = 0;
  auto declare = [&](std::initializer_list<std::uint32_t> instruction) {
    for (std::uint32_t word : instruction) declared[declaredCount++] = word;
  };
  // Each declaration uses ids from those before it, so the order matters. Without a float type,
  // the scan cannot have found the pointer type or the constant either.
  if (floatType == 0) {
    floatType = bound++;
    declare({Word(OpTypeFloat, 3), floatType, 32});
  }
  if (pointerType == 0) {
    pointerType = bound++;
    declare({Word(OpTypePointer, 4), pointerType, StorageOutput, floatType});
  }
  if (one == 0) {
    one = bound++;
    declare({Word(OpConstant, 4), floatType, one, One});
  }
  // With a bound of 50 and only the float type present, the pointer type is 50, the constant 51,
  // the variable 52, and the new bound 53.
  const std::uint32_t size = bound++;
  declare({Word(OpVariable, 4), pointerType, size, StorageOutput});
  const std::uint32_t decoration[] = {Word(OpDecorate, 4), size, DecorationBuiltIn,
                                      BuiltInPointSize};
  const std::uint32_t store[] = {Word(OpStore, 3), size, one};

  // One allocation, of the patched module's size.
  std::vector<std::uint32_t> patched;
  patched.reserve(words.size() + declaredCount + 4 + 1 + 3 * returns);
  patched.insert(patched.end(), words.begin(), words.begin() + 5);
  patched[3] = bound;
  bool inEntry = false;
  for (std::size_t at = 5; at < words.size();) {
    const std::uint32_t opcode = words[at] & 0xffff;
    const std::uint32_t count = words[at] >> 16;
    // Decorations belong ahead of all types, constants and variables.
    if (at == firstGlobal) {
      patched.insert(patched.end(), std::begin(decoration), std::end(decoration));
    }
    // The end of the global section, where reused types are already declared.
    if (at == firstFunction) {
      patched.insert(patched.end(), declared, declared + declaredCount);
    }
    // Word 2 is the function's own id; returns of helper functions get no store.
    if (opcode == OpFunction && count >= 3 && words[at + 2] == entryFunction) {
      inEntry = true;
    } else if (opcode == OpFunctionEnd) {
      inEntry = false;
    }
    // The store goes in ahead of the return, because nothing may follow the instruction that ends
    // a block.
    if (inEntry && opcode == OpReturn) {
      patched.insert(patched.end(), std::begin(store), std::end(store));
    }
    const std::size_t from = patched.size();
    patched.insert(patched.end(), words.begin() + static_cast<std::ptrdiff_t>(at),
                   words.begin() + static_cast<std::ptrdiff_t>(at + count));
    // Interface ids come last in the instruction, so the new one can be appended and the word
    // count raised by one.
    if (at == entryAt) {
      // The entry point lists the new output among its interface.
      patched.push_back(size);
      patched[from] = Word(OpEntryPoint, count + 1);
    }
    at += count;
  }
  words.swap(patched);
  return true;
}

}  // namespace SpirvPointSize
