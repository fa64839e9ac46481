/*
 * Compiles the test shaders to SPIR-V words and checks what the words say rather than only that
 * the compile succeeded. A helper copies the code out of its blob, and a small reader walks the
 * instructions once, filling maps keyed by SPIR-V id that the tests then query. Questions that
 * span several instructions, such as which variable belongs to a named buffer type, are answered
 * by joining those maps. Validity as a whole is left to the SPIRV-Tools validator.
 */
#include <windows.h>
#include <d3dcommon.h>
#include <d3dx11async.h>
#include <gtest/gtest.h>
#include <platformtest/faultseam.h>
#include <spirv-tools/libspirv.hpp>
#include <spirv/unified1/spirv.hpp11>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

// What the Linux device reads from compiled programs: valid SPIR-V for
// Vulkan 1.1, semantics on every stage input and output, constant buffers at
// set 0 with the register number as binding, and HLSL's packing of matrices
// and arrays.
namespace {

std::vector<std::uint32_t> CompileToWords(const wchar_t* file, const char* entry,
                                          const char* profile, UINT flags) {
  ID3D10Blob* code = nullptr;
  HRESULT result = D3DX11CompileFromFileW(file, nullptr, nullptr, entry, profile, flags, 0, nullptr,
                                          &code, nullptr, nullptr);
  // Only an EXPECT, so a failed compile is recorded and the caller gets an empty vector, from
  // which Module reads nothing.
  EXPECT_EQ(result, S_OK);
  std::vector<std::uint32_t> words;
  if (code != nullptr) {
    words.resize(code->GetBufferSize() / 4);
    std::memcpy(words.data(), code->GetBufferPointer(), words.size() * 4);
    code->Release();
  }
  return words;
}

// The few facts of a module that the tests look at, read from its words.
struct Module {
  explicit Module(const std::vector<std::uint32_t>& words) {
    // A module opens with a five-word header, so the first instruction is at index 5. Each
    // instruction's first word holds its length in words in the high half and the opcode in the
    // low half: 0x00050048 is five words of opcode 72, OpMemberDecorate.
    for (std::size_t at = 5; at < words.size();) {
      const std::uint32_t count = words[at] >> 16;
      const spv::Op op = static_cast<spv::Op>(words[at] & 0xFFFF);
      // A length of zero would keep the loop in place for ever, and one past the end would read
      // outside the vector. Either ends the walk with the facts found so far.
      if (count == 0 || at + count > words.size()) {
        break;
      }
      const std::uint32_t* operand = &words[at + 1];
      switch (op) {
        case spv::Op::OpName:
          // SPIR-V packs a zero-terminated string into the words after the target id, lowest byte
          // first, so on a little-endian machine it reads as a C string.
          names[operand[0]] = reinterpret_cast<const char*>(&operand[1]);
          break;
        case spv::Op::OpDecorate:
          // Binding 1 takes four words (opcode, target, decoration, value) and stores 1. A
          // decoration without a value takes three and stores 0, so test for its key, not its
          // value.
          decorations[operand[0]][static_cast<spv::Decoration>(operand[1])] =
              count > 3 ? operand[2] : 0;
          break;
        case spv::Op::OpDecorateString:
          if (static_cast<spv::Decoration>(operand[1]) == spv::Decoration::UserSemantic) {
            semantics[operand[0]] = reinterpret_cast<const char*>(&operand[2]);
          }
          break;
        case spv::Op::OpMemberDecorate:
          // The member index adds one operand, so a value exists only from five words on: Offset
          // 64 has five, RowMajor has four and stores 0.
          members[operand[0]][operand[1]][static_cast<spv::Decoration>(operand[2])] =
              count > 4 ? operand[3] : 0;
          break;
        case spv::Op::OpTypePointer:
          // The operands are the pointer type's own id, the storage class and the type pointed to;
          // the storage class is taken from the variable instead.
          pointees[operand[0]] = operand[2];
          break;
        case spv::Op::OpVariable:
          // Here the type comes before the result id, so operand 1 is the key and operand 0 the
          // pointer type.
          variables[operand[1]] = {static_cast<spv::StorageClass>(operand[2]), operand[0]};
          break;
        case spv::Op::OpLine:
          ++lines;
          break;
        default:
          break;
      }
      at += count;
    }
  }

  // The id of the type named name.
  std::uint32_t Named(const std::string& name) const {
    for (const auto& [id, text] : names) {
      if (text == name) {
        return id;
      }
    }
    // Valid SPIR-V ids are never 0, so 0 can stand for no match.
    return 0;
  }

  // The variable whose type is a pointer to the type id.
  std::uint32_t VariableOf(std::uint32_t type) const {
    // A variable's type is always a pointer, so the match takes two steps: from the variable to
    // its pointer type, then from that to the type pointed to.
    for (const auto& [id, variable] : variables) {
      auto pointee = pointees.find(variable.pointerType);
      if (pointee != pointees.end() && pointee->second == type) {
        return id;
      }
    }
    return 0;
  }

  // Keeps the semantics whose id is a variable of the given storage class. Being a set, the result
  // does not depend on the order in which the compiler declares them.
  std::set<std::string> Semantics(spv::StorageClass storage) const {
    std::set<std::string> found;
    for (const auto& [id, semantic] : semantics) {
      auto variable = variables.find(id);
      if (variable != variables.end() && variable->second.storage == storage) {
        found.insert(semantic);
      }
    }
    return found;
  }

  struct Variable {
    spv::StorageClass storage;
    std::uint32_t pointerType;
  };
  std::map<std::uint32_t, std::string> names;
  std::map<std::uint32_t, std::map<spv::Decoration, std::uint32_t>> decorations;
  std::map<std::uint32_t, std::string> semantics;
  // Keyed by struct type id, then member index, then decoration.
  std::map<std::uint32_t, std::map<std::uint32_t, std::map<spv::Decoration, std::uint32_t>>>
      members;
  std::map<std::uint32_t, std::uint32_t> pointees;
  std::map<std::uint32_t, Variable> variables;
  int lines = 0;
};

class SpirvInterfaceTest : public ::testing::Test {
protected:
  void SetUp() override { liveAtStart = platformtest::LiveObjectCount(); }
  // CompileToWords has released its blob by the time it returns, so the count must be back where
  // it started.
  void TearDown() override { EXPECT_EQ(platformtest::LiveObjectCount(), liveAtStart); }

private:
  long liveAtStart = 0;
};

TEST_F(SpirvInterfaceTest, ProgramsAreValidForVulkan11) {
  // The flags below are strictness, 0x800, with 0x801 adding the debug bit, so validation covers
  // modules with and without debug information.
  spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_1);
  std::string problems;
  tools.SetMessageConsumer(
      [&problems](spv_message_level_t, const char*, const spv_position_t&, const char* message) {
        problems += message;
        problems += '\n';
      });
  const std::vector<std::uint32_t> programs[] = {
      CompileToWords(L"lit.vs", "LightVertexShader", "vs_5_0", 0x801),
      CompileToWords(L"lit.ps", "LightPixelShader", "ps_5_0", 0x801),
      CompileToWords(L"plain.vs", "PlainVertexShader", "vs_5_0", 0x800),
      CompileToWords(L"plain.ps", "PlainPixelShader", "ps_5_0", 0x800),
  };
  for (const std::vector<std::uint32_t>& words : programs) {
    // Stops at a compile that gave nothing, which would otherwise show up as a validation error.
    ASSERT_FALSE(words.empty());
    EXPECT_TRUE(tools.Validate(words)) << problems;
  }
}

TEST_F(SpirvInterfaceTest, StageInputsAndOutputsCarryTheirSemantics) {
  const Module vertex(CompileToWords(L"lit.vs", "LightVertexShader", "vs_5_0", 0x801));
  EXPECT_EQ(vertex.Semantics(spv::StorageClass::Input),
            (std::set<std::string>{"POSITION", "NORMAL"}));
  EXPECT_EQ(vertex.Semantics(spv::StorageClass::Output),
            (std::set<std::string>{"SV_POSITION", "COLOR"}));

  // The pixel program drops the position it does not read.
  const Module pixel(CompileToWords(L"lit.ps", "LightPixelShader", "ps_5_0", 0x801));
  EXPECT_EQ(pixel.Semantics(spv::StorageClass::Input), (std::set<std::string>{"COLOR"}));
  EXPECT_EQ(pixel.Semantics(spv::StorageClass::Output), (std::set<std::string>{"SV_TARGET"}));
}

TEST_F(SpirvInterfaceTest, ConstantBuffersKeepRegistersAndHlslPacking) {
  const Module module(CompileToWords(L"lit.vs", "LightVertexShader", "vs_5_0", 0x800));

  const std::uint32_t matrices = module.Named("MatrixConstants");
  const std::uint32_t record = module.Named("LightMaterialConstants");
  // Ends the test here, since the lookups with at() below would throw on id 0.
  ASSERT_NE(matrices, 0u);
  ASSERT_NE(record, 0u);

  struct Buffer {
    std::uint32_t type;
    std::uint32_t binding;
  };
  // The expected bindings are the register numbers of the two buffers, 0 for the matrices and 1
  // for the record.
  for (const Buffer& buffer : {Buffer{matrices, 0}, Buffer{record, 1}}) {
    SCOPED_TRACE(module.names.at(buffer.type));
    const std::uint32_t variable = module.VariableOf(buffer.type);
    ASSERT_NE(variable, 0u);
    auto decorations = module.decorations.at(variable);
    EXPECT_EQ(decorations.at(spv::Decoration::DescriptorSet), 0u);
    EXPECT_EQ(decorations.at(spv::Decoration::Binding), buffer.binding);
  }

  // HLSL's default column-major packing is SPIR-V's RowMajor: SPIR-V names
  // the layout from the other side of the matrix.
  const auto& matrixMembers = module.members.at(matrices);
  ASSERT_EQ(matrixMembers.size(), 3u);
  for (std::uint32_t member = 0; member < 3; ++member) {
    SCOPED_TRACE("matrix " + std::to_string(member));
    const auto& decorations = matrixMembers.at(member);
    // Each matrix is four vectors 16 bytes apart, 64 bytes in all, so the three members start at
    // 0, 64 and 128.
    EXPECT_EQ(decorations.at(spv::Decoration::Offset), 64 * member);
    EXPECT_EQ(decorations.at(spv::Decoration::MatrixStride), 16u);
    // RowMajor carries no value, so its presence is what counts.
    EXPECT_EQ(decorations.count(spv::Decoration::RowMajor), 1u);
  }

  // The record is one float4 array: 16-byte elements from offset 0.
  EXPECT_EQ(module.members.at(record).at(0).at(spv::Decoration::Offset), 0u);
  bool strideSixteen = false;
  // The stride decorates the array type, whose id Module does not link to the record, so the
  // search goes over all decorated ids and is content with one stride of 16.
  for (const auto& [id, decorations] : module.decorations) {
    auto stride = decorations.find(spv::Decoration::ArrayStride);
    strideSixteen = strideSixteen || (stride != decorations.end() && stride->second == 16);
  }
  EXPECT_TRUE(strideSixteen);
}

// The two compiles differ only in the debug bit, so any OpLine instructions in the second come
// from that flag.
TEST_F(SpirvInterfaceTest, DebugFlagAddsSourceLines) {
  const Module plain(CompileToWords(L"lit.vs", "LightVertexShader", "vs_5_0", 0x800));
  const Module debug(CompileToWords(L"lit.vs", "LightVertexShader", "vs_5_0", 0x801));
  EXPECT_EQ(plain.lines, 0);
  EXPECT_GT(debug.lines, 0);
}

}  // namespace
