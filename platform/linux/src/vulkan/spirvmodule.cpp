/*
 * Reads a SPIR-V module word by word into lists of inputs, outputs and resources, and edits
 * locations and bindings in its own copy of the words. Parse must succeed before the other
 * operations, since it checks the instruction lengths they walk by. Each list entry remembers the
 * word index where its number is written, so an edit changes the list and the words together.
 * DeviceWords then copies out the edited words without the HLSL extras.
 */
#include "spirvmodule.h"

#include <cctype>
#include <cstring>
#include <algorithm>
#include <map>

namespace {

const std::uint32_t Magic = 0x07230203;
const std::uint32_t OpExtension = 10;
const std::uint32_t OpEntryPoint = 15;
const std::uint32_t OpTypeImage = 25;
const std::uint32_t OpTypeSampler = 26;
const std::uint32_t OpTypePointer = 32;
const std::uint32_t OpVariable = 59;
const std::uint32_t OpDecorate = 71;
const std::uint32_t OpDecorateId = 332;
const std::uint32_t OpDecorateString = 5632;
const std::uint32_t OpMemberDecorateString = 5633;
const std::uint32_t DecorationCounterBuffer = 5634;
const std::uint32_t DecorationBlock = 2;
const std::uint32_t DecorationBufferBlock = 3;
const std::uint32_t DecorationBuiltIn = 11;
const std::uint32_t DecorationLocation = 30;
const std::uint32_t DecorationBinding = 33;
const std::uint32_t DecorationDescriptorSet = 34;
const std::uint32_t DecorationUserSemantic = 5635;
const std::uint32_t StorageUniformConstant = 0;
const std::uint32_t StorageInput = 1;
const std::uint32_t StorageUniform = 2;
const std::uint32_t StorageOutput = 3;
const std::uint32_t StorageStorageBuffer = 12;
const std::uint32_t ModelVertex = 0;
const std::uint32_t ModelFragment = 4;
const std::uint32_t Dim2D = 1;
const std::uint32_t DimCube = 3;

struct Type {
  std::uint32_t opcode = 0;
  std::uint32_t dim = 0;
  bool arrayed = false;
  bool multisampled = false;
  std::uint32_t sampled = 0;  // 1: sampled, 2: storage
};

// Reads a literal string from words first to end, four characters to a word. "main" fills one
// word, so its terminator sits in the next and after becomes first + 2. A string with no
// terminator stops at end, so after never passes it.
std::string ReadString(const std::vector<std::uint32_t>& words, std::size_t first, std::size_t end,
                       std::size_t* after) {
  std::string text;
  std::size_t i = first;
  for (; i < end; ++i) {
    char bytes[4];
    std::memcpy(bytes, &words[i], 4);
    bool ended = false;
    for (char c : bytes) {
      if (c == '\0') {
        ended = true;
        break;
      }
      text.push_back(c);
    }
    if (ended) {
      // The break skips the loop's own increment, so the word holding the terminator is stepped
      // over here.
      ++i;
      break;
    }
  }
  if (after != nullptr) {
    *after = i;
  }
  return text;
}

// What the decorations of one id say. A word index of 0 means the decoration is absent, as word 0
// holds the magic number.
struct Decorations {
  std::string semantic;
  std::uint32_t location = ~0u;
  std::size_t locationWord = 0;
  bool builtIn = false;
  std::uint32_t binding = 0;
  std::size_t bindingWord = 0;
  std::size_t setWord = 0;
  bool block = false;
  bool bufferBlock = false;
};

}  // namespace

// Works in two passes: the first gathers decorations, types and variables by id, the second joins
// them. SPIR-V puts decorations ahead of the ids they decorate, so they are kept in a map until
// then. The 20 bytes are the five header words, and a module in the other byte order fails the
// magic check.
bool SpirvModule::Parse(const void* code, std::size_t bytes) {
  if (code == nullptr || bytes < 20 || bytes % 4 != 0) {
    return false;
  }
  words.resize(bytes / 4);
  std::memcpy(words.data(), code, bytes);
  if (words[0] != Magic) {
    return false;
  }
  std::map<std::uint32_t, Decorations> decorations;
  std::map<std::uint32_t, std::uint32_t> pointees;  // pointer type -> pointee
  std::map<std::uint32_t, Type> types;              // images and samplers
  struct Declared {
    std::uint32_t id;
    std::uint32_t type;
    std::uint32_t storage;
  };
  std::vector<Declared> variables;
  std::vector<std::uint32_t> interface;
  int entryPoints = 0;
  std::uint32_t model = ~0u;

  for (std::size_t at = 5; at < words.size();) {
    const std::uint32_t opcode = words[at] & 0xffff;
    const std::uint32_t count = words[at] >> 16;
    // A zero length would never advance the loop, and one past the end would read outside words.
    if (count == 0 || at + count > words.size()) {
      return false;
    }
    const std::size_t end = at + count;
    if (opcode == OpEntryPoint && count >= 3) {
      ++entryPoints;
      model = words[at + 1];
      std::size_t after = 0;
      entryPoint = ReadString(words, at + 3, end, &after);
      // The words after the name are the ids of the entry point's interface variables.
      interface.assign(words.begin() + static_cast<std::ptrdiff_t>(after),
                       words.begin() + static_cast<std::ptrdiff_t>(end));
    } else if (opcode == OpDecorate && count >= 3) {
      Decorations& target = decorations[words[at + 1]];
      const std::uint32_t decoration = words[at + 2];
      if (decoration == DecorationLocation && count >= 4) {
        target.location = words[at + 3];
        target.locationWord = at + 3;
      } else if (decoration == DecorationBuiltIn) {
        target.builtIn = true;
        const std::uint32_t VertexIndex = 42, InstanceIndex = 43;
        vertexIndex = vertexIndex || (count >= 4 && words[at + 3] == VertexIndex);
        instanceIndex = instanceIndex || (count >= 4 && words[at + 3] == InstanceIndex);
      } else if (decoration == DecorationBinding && count >= 4) {
        target.binding = words[at + 3];
        target.bindingWord = at + 3;
      } else if (decoration == DecorationDescriptorSet && count >= 4) {
        target.setWord = at + 3;
      } else if (decoration == DecorationBlock) {
        target.block = true;
      } else if (decoration == DecorationBufferBlock) {
        target.bufferBlock = true;
      }
    } else if (opcode == OpDecorateString && count >= 4 &&
               words[at + 2] == DecorationUserSemantic) {
      // The semantic comes from a string decoration on the variable's id; without one it stays
      // empty until NameInput or NameOutput sets it.
      decorations[words[at + 1]].semantic = ReadString(words, at + 3, end, nullptr);
    } else if (opcode == OpTypeImage && count >= 9) {
      Type& type = types[words[at + 1]];
      type.opcode = opcode;
      type.dim = words[at + 3];
      type.arrayed = words[at + 5] != 0;
      type.multisampled = words[at + 6] != 0;
      type.sampled = words[at + 7];
    } else if (opcode == OpTypeSampler && count >= 2) {
      types[words[at + 1]].opcode = opcode;
    } else if (opcode == OpTypePointer && count >= 4) {
      pointees[words[at + 1]] = words[at + 3];
    } else if (opcode == OpVariable && count >= 4) {
      variables.push_back(Declared{words[at + 2], words[at + 1], words[at + 3]});
    }
    at = end;
  }
  // With several entry points, the name, model and interface would be those of the last one read.
  if (entryPoints != 1) {
    return false;
  }
  stage = model == ModelVertex     ? Stage::Vertex
          : model == ModelFragment ? Stage::Fragment
                                   : Stage::Other;

  for (const Declared& variable : variables) {
    // An id without decorations gets a default entry here. Later insertions into the map leave
    // this reference valid.
    const Decorations& decorated = decorations[variable.id];
    if (variable.storage == StorageInput || variable.storage == StorageOutput) {
      // Only inputs and outputs the entry point lists in its interface are reported.
      bool listed = false;
      for (std::uint32_t id : interface) {
        listed = listed || id == variable.id;
      }
      if (!listed) {
        continue;
      }
      Variable found;
      found.id = variable.id;
      found.semantic = decorated.semantic;
      // Built-ins keep location ~0u and word 0, which is what makes MoveInput refuse them.
      if (!decorated.builtIn) {
        found.location = decorated.location;
        found.locationWord = decorated.locationWord;
      }
      (variable.storage == StorageInput ? inputs : outputs).push_back(found);
    } else if (variable.storage == StorageUniform) {
      // Block decorations sit on the struct, not the variable, so they are looked up through the
      // pointer's pointee. BufferBlock marks a storage buffer declared in the Uniform class.
      const Decorations& type = decorations[pointees[variable.type]];
      if (type.bufferBlock) {
        otherResources = true;
        continue;
      }
      resources.push_back(Resource{Kind::UniformBuffer, variable.id, decorated.binding,
                                   decorated.bindingWord, decorated.setWord, ImageType::None});
    } else if (variable.storage == StorageUniformConstant) {
      // The map holds only plain images and samplers, so an array of either is not found and
      // counts as another resource.
      const auto found = types.find(pointees[variable.type]);
      const Type* type = found != types.end() ? &found->second : nullptr;
      Resource resource{Kind::Sampler,         variable.id,       decorated.binding,
                        decorated.bindingWord, decorated.setWord, ImageType::None};
      // Only single-sampled 2D and cube images declared for sampling become Image. The initial
      // kind, Sampler, stands only for a real sampler type; the branch below turns the rest away.
      if (type != nullptr && type->opcode == OpTypeImage && type->sampled == 1 &&
          !type->multisampled && (type->dim == Dim2D || type->dim == DimCube)) {
        resource.kind = Kind::Image;
        resource.image =
            type->dim == Dim2D
                ? (type->arrayed ? ImageType::Texture2DArray : ImageType::Texture2D)
                : (type->arrayed ? ImageType::TextureCubeArray : ImageType::TextureCube);
      } else if (type == nullptr || type->opcode != OpTypeSampler) {
        // Storage images, texel buffers, other dimensions, arrays.
        otherResources = true;
        continue;
      }
      resources.push_back(resource);
    } else if (variable.storage == StorageStorageBuffer) {
      otherResources = true;
    }
  }
  // Reordering is harmless to later edits because each resource carries its own word indices.
  std::sort(resources.begin(), resources.end(),
            [](const Resource& a, const Resource& b) { return a.binding < b.binding; });
  return true;
}

namespace {

// Names the first variable at location and stops. Only the list changes; the words keep what they
// had.
bool Name(std::vector<SpirvModule::Variable>& variables, std::uint32_t location,
          const std::string& semantic) {
  for (SpirvModule::Variable& variable : variables) {
    if (variable.location == location) {
      variable.semantic = semantic;
      return true;
    }
  }
  return false;
}

}  // namespace

bool SpirvModule::NameInput(std::uint32_t location, const std::string& semantic) {
  return Name(inputs, location, semantic);
}

bool SpirvModule::NameOutput(std::uint32_t location, const std::string& semantic) {
  return Name(outputs, location, semantic);
}

// index must be below the size of Inputs(), as it is not checked. Nothing looks for another input
// already at location.
bool SpirvModule::MoveInput(std::size_t index, std::uint32_t location) {
  Variable& input = inputs[index];
  if (input.locationWord == 0) {
    return false;
  }
  input.location = location;
  words[input.locationWord] = location;
  return true;
}

// Adds shift to every binding in both the list and the words: with shift 16, binding 3 becomes 19.
// Repeated calls add up.
void SpirvModule::ShiftBindings(std::uint32_t shift) {
  for (Resource& resource : resources) {
    resource.binding += shift;
    if (resource.bindingWord != 0) {
      words[resource.bindingWord] = resource.binding;
    }
    // A resource with no set decoration has no word to rewrite; writing at index 0 would destroy
    // the magic number.
    if (resource.setWord != 0) {
      words[resource.setWord] = 0;
    }
  }
}

// Relies on Parse having rejected zero lengths, as one would loop here forever. Word indices held
// in the lists refer to words, not to the shorter copy returned.
std::vector<std::uint32_t> SpirvModule::DeviceWords() const {
  std::vector<std::uint32_t> kept(words.begin(), words.begin() + 5);
  for (std::size_t at = 5; at < words.size();) {
    const std::uint32_t opcode = words[at] & 0xffff;
    const std::size_t end = at + (words[at] >> 16);
    // These instructions define no ids, so the rest of the module stays valid without them. Other
    // uses of OpDecorateId are kept.
    bool drop = opcode == OpDecorateString || opcode == OpMemberDecorateString ||
                (opcode == OpDecorateId && words[at + 2] == DecorationCounterBuffer);
    // The extension declarations go with the decorations that need them; other extensions stay.
    if (opcode == OpExtension) {
      const std::string name = ReadString(words, at + 1, end, nullptr);
      drop = name == "SPV_GOOGLE_hlsl_functionality1" || name == "SPV_GOOGLE_decorate_string" ||
             name == "SPV_GOOGLE_user_type";
    }
    if (!drop) {
      kept.insert(kept.end(), words.begin() + static_cast<std::ptrdiff_t>(at),
                  words.begin() + static_cast<std::ptrdiff_t>(end));
    }
    at = end;
  }
  return kept;
}

// Scans back over the trailing digits only: "COLOR12" gives COLOR and 12, while digits inside a
// name stay in it.
void SplitSemantic(const std::string& semantic, std::string* name, std::uint32_t* index) {
  std::size_t digits = semantic.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(semantic[digits - 1]))) {
    --digits;
  }
  *name = semantic.substr(0, digits);
  *index = 0;
  // Stops after nine digits, since 999999999 fits in 32 bits and ten digits might not.
  for (std::size_t i = digits; i < semantic.size() && i < digits + 9; ++i) {
    *index = *index * 10 + static_cast<std::uint32_t>(semantic[i] - '0');
  }
}

// Compares whole strings, so "Position" matches "POSITION" but "TEXCOORD1" does not match
// "TEXCOORD"; an index has to be split off first.
bool SameSemanticName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: toupper is undefined for negative values, which a plain char can hold.
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}
