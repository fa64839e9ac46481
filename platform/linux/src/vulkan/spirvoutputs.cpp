/*
 * Finds a SPIR-V module's output variables that have a location, then either reports the locations
 * as a bit mask or builds a copy in which chosen ones are private. Both public calls run Whole
 * first, and the loops after it depend on that: they step by each instruction's own word count
 * without testing it again. The rewrite takes two passes, one collecting the affected ids and
 * handing out new type ids, one copying the instructions and patching them. No state is kept
 * between calls.
 */
#include "spirvoutputs.h"

#include <map>
#include <set>

namespace {

const std::uint32_t Magic = 0x07230203;
const std::uint32_t OpEntryPoint = 15;
const std::uint32_t OpTypePointer = 32;
const std::uint32_t OpVariable = 59;
const std::uint32_t OpAccessChain = 65;
const std::uint32_t OpInBoundsAccessChain = 66;
const std::uint32_t OpPtrAccessChain = 67;
const std::uint32_t OpInBoundsPtrAccessChain = 70;
const std::uint32_t OpDecorate = 71;
const std::uint32_t OpCopyObject = 83;
const std::uint32_t DecorationLocation = 30;
const std::uint32_t StorageOutput = 3;
const std::uint32_t StoragePrivate = 6;
// From SPIR-V 1.4 an entry point lists every global it uses, private ones
// included; before, only its inputs and outputs.
const std::uint32_t Version14 = 0x00010400;

// After the five header words, each instruction's first word holds its word count in the high half
// and its opcode in the low half: 0x0004003b is a four-word OpVariable. A count of zero would
// never advance, and one past the end would read outside the vector. Only the framing is checked,
// not what the instructions mean.
bool Whole(const std::vector<std::uint32_t>& words) {
  if (words.size() < 5 || words[0] != Magic) {
    return false;
  }
  for (std::size_t at = 5; at < words.size();) {
    const std::size_t count = words[at] >> 16;
    if (count == 0 || at + count > words.size()) {
      return false;
    }
    at += count;
  }
  return true;
}

// The variables of the Output class decorated with a Location, by id.
std::map<std::uint32_t, std::uint32_t> OutputLocations(const std::vector<std::uint32_t>& words) {
  // Decorations come before variables in a module and inputs carry locations too, so both lists
  // are gathered first and matched afterwards.
  std::map<std::uint32_t, std::uint32_t> located;
  std::set<std::uint32_t> outputs;
  for (std::size_t at = 5; at < words.size(); at += words[at] >> 16) {
    const std::uint32_t opcode = words[at] & 0xffff;
    const std::size_t count = words[at] >> 16;
    if (opcode == OpDecorate && count >= 4 && words[at + 2] == DecorationLocation) {
      located[words[at + 1]] = words[at + 3];
    } else if (opcode == OpVariable && count >= 4 && words[at + 3] == StorageOutput) {
      outputs.insert(words[at + 2]);
    }
  }
  std::map<std::uint32_t, std::uint32_t> result;
  for (const auto& [id, location] : located) {
    if (outputs.count(id) != 0) {
      result[id] = location;
    }
  }
  return result;
}

// These share OpCopyObject's layout as far as it matters here: result type, result id, then the
// source pointer in word 3.
bool IsAccessChain(std::uint32_t opcode) {
  return opcode == OpAccessChain || opcode == OpInBoundsAccessChain || opcode == OpPtrAccessChain ||
         opcode == OpInBoundsPtrAccessChain;
}

}  // namespace

std::uint32_t SpirvOutputs::Locations(const std::vector<std::uint32_t>& words) {
  if (!Whole(words)) {
    return 0;
  }
  std::uint32_t mask = 0;
  for (const auto& [id, location] : OutputLocations(words)) {
    // A shift by 32 or more is undefined. Locations 0 and 2 give the mask 5.
    if (location < 32) {
      mask |= 1u << location;
    }
  }
  return mask;
}

bool SpirvOutputs::Without(const std::vector<std::uint32_t>& words, std::uint32_t locations,
                           std::vector<std::uint32_t>* result) {
  if (!Whole(words)) {
    return false;
  }
  // What changes: the variables, the pointers derived from them, and the
  // output pointer types they have, each given a private twin.
  std::set<std::uint32_t> variables;
  for (const auto& [id, location] : OutputLocations(words)) {
    if (location < 32 && (locations & (1u << location))) {
      variables.insert(id);
    }
  }
  // Grows as the pass meets pointers derived from these; definitions come before uses, so a chain
  // built on another chain is caught in the same pass.
  std::set<std::uint32_t> pointers(variables);
  std::map<std::uint32_t, std::uint32_t> outputPointerTypes;  // output pointer type -> pointee
  std::map<std::uint32_t, std::uint32_t> twins;               // output pointer type -> private
  // The header's bound is above every id in use, so new ids start there: with 40, the first twin
  // becomes 40 and the header then says 41.
  std::uint32_t bound = words[3];
  for (std::size_t at = 5; at < words.size(); at += words[at] >> 16) {
    const std::uint32_t opcode = words[at] & 0xffff;
    const std::size_t count = words[at] >> 16;
    if (opcode == OpTypePointer && count == 4 && words[at + 2] == StorageOutput) {
      outputPointerTypes[words[at + 1]] = words[at + 3];
    } else if ((opcode == OpVariable && count >= 4 && variables.count(words[at + 2]) != 0) ||
               ((IsAccessChain(opcode) || opcode == OpCopyObject) && count >= 4 &&
                pointers.count(words[at + 3]) != 0)) {
      pointers.insert(words[at + 2]);
      const std::uint32_t type = words[at + 1];
      if (outputPointerTypes.count(type) == 0) {
        return false;  // a pointer type this does not know
      }
      if (twins.count(type) == 0) {
        twins[type] = bound++;
      }
    }
  }

  std::vector<std::uint32_t> out(words.begin(), words.begin() + 5);
  out[3] = bound;
  for (std::size_t at = 5; at < words.size();) {
    const std::uint32_t opcode = words[at] & 0xffff;
    const std::size_t count = words[at] >> 16;
    // Once something is dropped or added, at and start drift apart: patches go to out from start,
    // operands are read from words at at.
    const std::size_t start = out.size();
    out.insert(out.end(), words.begin() + static_cast<std::ptrdiff_t>(at),
               words.begin() + static_cast<std::ptrdiff_t>(at + count));
    if (opcode == OpEntryPoint && words[1] < Version14) {
      // Model, entry id, the name's words (up to the one ending in a zero
      // byte), then the interface ids.
      std::size_t i = start + 3;
      // Names are padded with zero bytes, so "main" takes two words, 0x6e69616d and 0.
      while (i < out.size() && (out[i] >> 24) != 0) {
        ++i;
      }
      std::size_t kept = i + 1;
      // Closes the gaps in place; the instruction's word count must then shrink to match.
      for (std::size_t j = i + 1; j < out.size(); ++j) {
        if (variables.count(out[j]) == 0) {
          out[kept++] = out[j];
        }
      }
      out.resize(kept);
      out[start] = static_cast<std::uint32_t>((kept - start) << 16 | OpEntryPoint);
    } else if (opcode == OpDecorate && count >= 3 && variables.count(words[at + 1]) != 0) {
      out.resize(start);  // a location (or more) a private variable cannot have
    } else if (opcode == OpTypePointer && count == 4 && twins.count(words[at + 1]) != 0) {
      // The twin directly follows the original, so its pointee is already declared and its users
      // come later. The original stays for outputs that remain.
      out.push_back(4u << 16 | OpTypePointer);
      out.push_back(twins[words[at + 1]]);
      out.push_back(StoragePrivate);
      out.push_back(words[at + 3]);
    } else if (opcode == OpVariable && count >= 4 && variables.count(words[at + 2]) != 0) {
      // The id is kept, so loads and stores that name the variable need no change.
      out[start + 1] = twins[words[at + 1]];
      out[start + 3] = StoragePrivate;
    } else if ((IsAccessChain(opcode) || opcode == OpCopyObject) && count >= 4 &&
               pointers.count(words[at + 2]) != 0) {
      // A derived pointer must have the storage class of its base.
      out[start + 1] = twins[words[at + 1]];
    }
    at += count;
  }
  *result = std::move(out);
  return true;
}
