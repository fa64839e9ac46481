/*
 * Compares floats, vectors and matrices within a numeric limit and words the mismatch. The three
 * predicates have the shape EXPECT_PRED_FORMAT3 calls: the source text of its arguments first,
 * then their values, so a message can quote the test's own expressions. FloatWithinUlps measures
 * in steps between floats through UlpDistance, while VectorNear and MatrixNear use an absolute
 * difference per component and stop at the first one out of range.
 */
#pragma once

#include <d3dx10math.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

// Assertions on floats, vectors and matrices that report the caller's line
// (use them through EXPECT_PRED_FORMAT*).

// Distance in representable floats between a and b; both must be finite.
inline std::int64_t UlpDistance(float a, float b) {
  // Read as integers, the bits of positive floats rise with their value, but those of negative
  // floats rise as the value falls. Subtracting negatives from INT32_MIN turns them round: -0.0f
  // and 0.0f both give 0, and the smallest floats either side of zero give 1 and -1, a distance of
  // 2. The result has 64 bits because floats of opposite sign can lie further apart than 32 bits
  // hold.
  auto ordered = [](float f) {
    std::int32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits < 0 ? static_cast<std::int64_t>(INT32_MIN) - bits : static_cast<std::int64_t>(bits);
  };
  std::int64_t distance = ordered(a) - ordered(b);
  return distance < 0 ? -distance : distance;
}

// Within `ulps` of the float nearest to `expected` (computed in double).
inline ::testing::AssertionResult FloatWithinUlps(const char* actualText, const char* expectedText,
                                                  const char*, float actual, double expected,
                                                  int ulps) {
  float rounded = static_cast<float>(expected);
  // An infinite or NaN actual is rejected before UlpDistance, which would take its bits for an
  // ordinary position.
  if (std::isfinite(actual) && UlpDistance(actual, rounded) <= ulps) {
    return ::testing::AssertionSuccess();
  }
  std::ostringstream message;
  // Nine significant digits tell any two floats apart, so neighbours do not print alike.
  message.precision(9);
  message << actualText << " is " << actual << ", expected " << expectedText << " = " << rounded
          << " within " << ulps << " ulps";
  return ::testing::AssertionFailure() << message.str();
}

inline ::testing::AssertionResult VectorNear(const char* actualText, const char* expectedText,
                                             const char*, const D3DXVECTOR3& actual,
                                             const D3DXVECTOR3& expected, float tolerance) {
  const float* a = actual;
  const float* e = expected;
  for (int i = 0; i < 3; ++i) {
    // Written as a negated <= so that a NaN difference, for which the comparison is false, fails
    // rather than passes.
    if (!(std::fabs(a[i] - e[i]) <= tolerance)) {
      std::ostringstream message;
      message.precision(9);
      message << actualText << " is (" << a[0] << ", " << a[1] << ", " << a[2] << "), expected "
              << expectedText << " = (" << e[0] << ", " << e[1] << ", " << e[2] << ") within "
              << tolerance;
      return ::testing::AssertionFailure() << message.str();
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult MatrixNear(const char* actualText, const char* expectedText,
                                             const char*, const D3DXMATRIX& actual,
                                             const D3DXMATRIX& expected, float tolerance) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float a = actual.m[row][column];
      float e = expected.m[row][column];
      if (!(std::fabs(a - e) <= tolerance)) {
        std::ostringstream message;
        message.precision(9);
        message << actualText << "(" << row << ", " << column << ") is " << a << ", expected "
                << expectedText << "(" << row << ", " << column << ") = " << e << " within "
                << tolerance;
        return ::testing::AssertionFailure() << message.str();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

#define EXPECT_FLOAT_ULPS(actual, expected, ulps) \
  EXPECT_PRED_FORMAT3(FloatWithinUlps, actual, expected, ulps)
#define EXPECT_VECTOR_NEAR(actual, expected, tolerance) \
  EXPECT_PRED_FORMAT3(VectorNear, actual, expected, tolerance)
#define EXPECT_MATRIX_NEAR(actual, expected, tolerance) \
  EXPECT_PRED_FORMAT3(MatrixNear, actual, expected, tolerance)
