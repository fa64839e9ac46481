/*
 * Checks that a light starts with fixed defaults, keeps what its setters are given and hands its
 * values out by copy. Each test makes its own LightClass, so nothing carries over between them.
 */
#include <type_traits>

#include <lightclass.h>
#include <gtest/gtest.h>

namespace {

TEST(Light, StartsWithItsDefaults) {
  LightClass light;
  EXPECT_EQ(light.GetPosition(), D3DXVECTOR3(1, 8, 1));
  EXPECT_EQ(light.GetFirstColor(), D3DXVECTOR3(1, 1, 1));
  EXPECT_EQ(light.GetDirection(), D3DXVECTOR3(-1, -1, 1));
  EXPECT_EQ(light.GetSecondColor(), D3DXVECTOR3(1, 1, 1));
  EXPECT_EQ(light.GetSpecularPower(), 5.0f);
}

TEST(Light, EachSetterChangesOnlyItsField) {
  LightClass light;
  // All five getters are read after this one setter, so a write that spilled into another field
  // would show.
  light.SetPosition(5, 3, -1);
  EXPECT_EQ(light.GetPosition(), D3DXVECTOR3(5, 3, -1));
  EXPECT_EQ(light.GetFirstColor(), D3DXVECTOR3(1, 1, 1));
  EXPECT_EQ(light.GetDirection(), D3DXVECTOR3(-1, -1, 1));
  EXPECT_EQ(light.GetSecondColor(), D3DXVECTOR3(1, 1, 1));
  EXPECT_EQ(light.GetSpecularPower(), 5.0f);

  // Stored unchanged, whatever the values: nothing is clamped or normalised.
  light.SetFirstColor(2, -1, 0.5f);
  // A zero direction would not survive a normalise that divides by its length, and the power of -4
  // below would not survive a clamp at zero.
  light.SetDirection(0, 0, 0);
  light.SetSecondColor(0.1f, 0.2f, 0.3f);
  light.SetSpecularPower(-4);
  EXPECT_EQ(light.GetPosition(), D3DXVECTOR3(5, 3, -1));
  EXPECT_EQ(light.GetFirstColor(), D3DXVECTOR3(2, -1, 0.5f));
  EXPECT_EQ(light.GetDirection(), D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(light.GetSecondColor(), D3DXVECTOR3(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(light.GetSpecularPower(), -4.0f);
}

// A getter that handed out a reference would let its caller change the
// light behind its setters.
TEST(Light, GettersReturnCopies) {
  LightClass light;
  // decltype takes the return type without running the getter, so the answer is fixed at compile
  // time.
  EXPECT_FALSE(std::is_reference<decltype(light.GetPosition())>::value);
  EXPECT_FALSE(std::is_reference<decltype(light.GetFirstColor())>::value);
  EXPECT_FALSE(std::is_reference<decltype(light.GetDirection())>::value);
  EXPECT_FALSE(std::is_reference<decltype(light.GetSecondColor())>::value);
  EXPECT_FALSE(std::is_reference<decltype(light.GetSpecularPower())>::value);
}

}  // namespace
