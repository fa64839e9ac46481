#include <inputclass.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

// Allocated on the heap, as its owner does, so that a write past the table
// is caught by the address sanitizer.
std::unique_ptr<InputClass> NewInput() {
  std::unique_ptr<InputClass> input(new InputClass);
  input->Initialize();
  return input;
}

int KeysDown(InputClass& input) {
  int down = 0;
  for (unsigned int key = 0; key < 256; ++key) {
    down += input.IsKeyDown(key) ? 1 : 0;
  }
  return down;
}

TEST(Input, StartsWithEveryKeyUp) {
  auto input = NewInput();
  EXPECT_EQ(KeysDown(*input), 0);
}

TEST(Input, TracksTheLastMessagePerKey) {
  auto input = NewInput();
  input->KeyDown(27);
  input->KeyDown(27);  // auto-repeat
  input->KeyDown(0x57);
  EXPECT_TRUE(input->IsKeyDown(27));
  EXPECT_TRUE(input->IsKeyDown(0x57));
  EXPECT_EQ(KeysDown(*input), 2);

  input->KeyUp(27);  // one key-up clears a repeated key-down
  EXPECT_FALSE(input->IsKeyDown(27));
  EXPECT_TRUE(input->IsKeyDown(0x57));

  input->KeyUp(0x41);  // a key-up for a key never pressed
  EXPECT_FALSE(input->IsKeyDown(0x41));

  input->KeyDown(0);
  input->KeyDown(255);
  EXPECT_TRUE(input->IsKeyDown(0));
  EXPECT_TRUE(input->IsKeyDown(255));

  input->Initialize();
  EXPECT_EQ(KeysDown(*input), 0);
}

TEST(Input, CodesOutsideTheTableReadUpAndChangeNothing) {
  auto input = NewInput();
  input->KeyDown(255);
  for (unsigned int key : {256u, 257u, 1000u, 65536u, UINT_MAX}) {
    SCOPED_TRACE(key);
    input->KeyDown(key);
    EXPECT_FALSE(input->IsKeyDown(key));
    input->KeyUp(key);
    EXPECT_TRUE(input->IsKeyDown(255));
    EXPECT_EQ(KeysDown(*input), 1);
  }
}

}  // namespace
