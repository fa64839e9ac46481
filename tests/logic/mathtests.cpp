/*
 * Holds the D3DX math functions to values worked out by hand or in double precision, from matrix
 * storage up to projections. The conventions fixed here are row vectors on the left of a matrix, a
 * left-handed frame and a depth range of 0 to 1. The rotation and perspective helpers follow the
 * formulas in double and round to float at the end, so the tolerances are left for the library's
 * own rounding. Several calls use one object as both input and output, because in-place use has to
 * work.
 */
#include <d3dx10math.h>
#include <gtest/gtest.h>

#include <cmath>

#include "mathassertions.h"

namespace {

// Written out by element, as D3DXMatrixIdentity is itself under test.
const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

TEST(MatrixStorage, IsRowAfterRowWithNamedAndIndexedElementsShared) {
  D3DXMATRIX matrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  const float* floats = matrix;
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(floats[i], static_cast<float>(i + 1)) << "float " << i;
  }
  // Indices count from 0 and names from 1, so m[3][0] and _41 are the same float, the 13th in
  // memory.
  EXPECT_EQ(matrix.m[3][0], 13.0f);
  EXPECT_EQ(matrix._41, 13.0f);
  EXPECT_EQ(matrix(1, 2), 7.0f);
  // The call operator gives a reference, so this write must show through _34.
  matrix(2, 3) = -1.0f;
  EXPECT_EQ(matrix._34, -1.0f);
}

TEST(MatrixBasics, IdentityTransposeAndMultiply) {
  D3DXMATRIX matrix;
  D3DXMatrixIdentity(&matrix);
  EXPECT_EQ(matrix, identity);

  D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  D3DXMATRIX transposed = a;
  D3DXMatrixTranspose(&transposed, &transposed);  // in place, as the shaders do
  EXPECT_EQ(transposed, D3DXMATRIX(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));

  EXPECT_EQ(a * identity, a);
  EXPECT_EQ(identity * a, a);
  // Hand-computed: row 0 of a times b's columns.
  D3DXMATRIX b(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 1, 1, 1, 1);
  D3DXMATRIX product;
  // The first element is 1 * 0 + 2 * 1 + 3 * 0 + 4 * 1 = 6.
  D3DXMatrixMultiply(&product, &a, &b);
  EXPECT_EQ(product, D3DXMATRIX(6, 5, 10, 4, 14, 13, 22, 8, 22, 21, 34, 12, 30, 29, 46, 16));
  // Writing elements straight into the output would overwrite inputs still needed for the rest of
  // the row.
  D3DXMatrixMultiply(&a, &a, &b);  // output aliasing an input
  EXPECT_EQ(a, product);
}

TEST(VectorBasics, DotCrossAndNormalize) {
  D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  D3DXVECTOR3 out;
  // Left-handed frame: right x up = look.
  EXPECT_EQ(*D3DXVec3Cross(&out, &x, &y), z);
  EXPECT_EQ(*D3DXVec3Cross(&out, &y, &z), x);
  EXPECT_EQ(*D3DXVec3Cross(&out, &y, &x), -z);

  D3DXVECTOR3 a(1, 2, 3), b(-4, 5, 0.5f);
  EXPECT_EQ(D3DXVec3Dot(&a, &b), 1 * -4 + 2 * 5 + 3 * 0.5f);
  // The new x is 2 * 0.5 - 3 * 5 = -14; storing it in a before y and z are worked out would spoil
  // them.
  D3DXVec3Cross(&a, &a, &b);  // output aliasing an input
  EXPECT_EQ(a, D3DXVECTOR3(2 * 0.5f - 3 * 5, 3 * -4 - 1 * 0.5f, 1 * 5 - 2 * -4));

  D3DXVECTOR3 v(3, 4, 0);
  D3DXVec3Normalize(&v, &v);
  // 0.6 and 0.8 have no exact float, so one unit in the last place is allowed.
  EXPECT_FLOAT_ULPS(v.x, 0.6, 1);
  EXPECT_FLOAT_ULPS(v.y, 0.8, 1);
  EXPECT_EQ(v.z, 0.0f);

  D3DXVECTOR3 zero(0, 0, 0);
  // A zero vector has no direction, and must come back as zero rather than as the NaN of 0 / 0.
  EXPECT_EQ(*D3DXVec3Normalize(&out, &zero), zero);
}

TEST(VectorBasics, ArithmeticOperators) {
  D3DXVECTOR3 v(1, 2, 3);
  EXPECT_EQ(v + D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(2, 3, 4));
  EXPECT_EQ(v - D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(0, 1, 2));
  EXPECT_EQ(v * 2.0f, D3DXVECTOR3(2, 4, 6));
  EXPECT_EQ(2.0f * v, D3DXVECTOR3(2, 4, 6));
  EXPECT_EQ(v / 2.0f, D3DXVECTOR3(0.5f, 1, 1.5f));
  EXPECT_EQ(-v, D3DXVECTOR3(-1, -2, -3));
  // In steps: (2, 2, 3), then (6, 6, 9), then (6, 0, 9).
  v += D3DXVECTOR3(1, 0, 0);
  v *= 3.0f;
  v -= D3DXVECTOR3(0, 6, 0);
  EXPECT_EQ(v, D3DXVECTOR3(6, 0, 9));
}

TEST(TransformCoord, IsRowVectorTimesMatrixDividedByW) {
  // A translation lives in row 3 for row vectors.
  D3DXMATRIX translate(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1);
  D3DXVECTOR3 point(1, 2, 3);
  D3DXVECTOR3 out;
  EXPECT_EQ(*D3DXVec3TransformCoord(&out, &point, &translate), D3DXVECTOR3(11, 22, 33));

  // w = 0.5 * 3 + 1 = 2.5 after the multiply; the result is divided by it.
  D3DXMATRIX projective(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0.5f, 0, 0, 0, 1);
  D3DXVec3TransformCoord(&point, &point, &projective);  // in place, as the camera does
  EXPECT_VECTOR_NEAR(point, D3DXVECTOR3(2 / 2.5f, 4 / 2.5f, 6 / 2.5f), 1e-6f);
}

// The general rotation of a unit axis (x, y, z) by a, worked in double.
D3DXMATRIX ExpectedRotation(double x, double y, double z, double a) {
  // Normalised here so that an axis such as (0, 2, 0) has a right answer too;
  // D3DXMatrixRotationAxis has to ignore the length in the same way.
  double length = std::sqrt(x * x + y * y + z * z);
  x /= length;
  y /= length;
  z /= length;
  double c = std::cos(a), s = std::sin(a), t = 1 - c;
  auto f = [](double v) { return static_cast<float>(v); };
  // Laid out for row vectors, the transpose of the column-vector form. For the z axis the first
  // row is (c, s, 0), which takes +x towards +y.
  return D3DXMATRIX(f(t * x * x + c), f(t * x * y + s * z), f(t * x * z - s * y), 0,
                    f(t * x * y - s * z), f(t * y * y + c), f(t * y * z + s * x), 0,
                    f(t * x * z + s * y), f(t * y * z - s * x), f(t * z * z + c), 0, 0, 0, 0, 1);
}

TEST(Rotation, AxisMatchesTheGeneralFormula) {
  struct Case {
    float x, y, z, angle;
  };
  const Case cases[] = {
      {1, 0, 0, 0.0174532924f}, {0, 1, 0, 0.5f},           {0, 0, 1, -1.25f},
      {1, 1, 1, 2.0f},          {0.3f, -0.7f, 0.2f, 3.0f}, {0, 2, 0, 0.5f},  // not of unit length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "axis (" << c.x << ", " << c.y << ", " << c.z << "), angle " << c.angle);
    D3DXVECTOR3 axis(c.x, c.y, c.z);
    D3DXMATRIX rotation;
    D3DXMatrixRotationAxis(&rotation, &axis, c.angle);
    EXPECT_MATRIX_NEAR(rotation, ExpectedRotation(c.x, c.y, c.z, c.angle), 2e-7f);
  }
}

TEST(Rotation, PositiveAngleIsClockwiseSeenFromTheAxisTip) {
  const float a = 0.25f;
  const float c = std::cos(a), s = std::sin(a);
  D3DXMATRIX yaw, roll;
  D3DXVECTOR3 yAxis(0, 1, 0), zAxis(0, 0, 1);
  D3DXVECTOR3 out;

  // About +y: +x swings towards -z, +z towards +x (the view turns right).
  D3DXMatrixRotationY(&yaw, a);
  D3DXVECTOR3 x(1, 0, 0), z(0, 0, 1);
  EXPECT_VECTOR_NEAR(*D3DXVec3TransformCoord(&out, &x, &yaw), D3DXVECTOR3(c, 0, -s), 1e-7f);
  EXPECT_VECTOR_NEAR(*D3DXVec3TransformCoord(&out, &z, &yaw), D3DXVECTOR3(s, 0, c), 1e-7f);

  // About +z: +x swings towards +y.
  D3DXMatrixRotationAxis(&roll, &zAxis, a);
  EXPECT_VECTOR_NEAR(*D3DXVec3TransformCoord(&out, &x, &roll), D3DXVECTOR3(c, s, 0), 1e-7f);

  D3DXMATRIX yawByAxis;
  // The y rotation and the general one are separate functions, so they are also held to each
  // other.
  D3DXMatrixRotationAxis(&yawByAxis, &yAxis, a);
  EXPECT_MATRIX_NEAR(yaw, yawByAxis, 1e-7f);
}

// The left-handed perspective projection for row vectors, worked in double
// from the float inputs.
D3DXMATRIX ExpectedPerspective(float fov, float aspect, float zn, float zf) {
  double yScale = 1.0 / std::tan(static_cast<double>(fov) / 2.0);
  double xScale = yScale / aspect;
  // These two put the near plane at 0 and the far plane at 1. At z = zn the sum zn * depth +
  // offset is 0; at z = zf it is zf, and dividing by w = zf gives 1.
  double depth = static_cast<double>(zf) / (static_cast<double>(zf) - zn);
  double offset = -static_cast<double>(zn) * zf / (static_cast<double>(zf) - zn);
  auto f = [](double v) { return static_cast<float>(v); };
  return D3DXMATRIX(f(xScale), 0, 0, 0, 0, f(yScale), 0, 0, 0, 0, f(depth), 1, 0, 0, f(offset), 0);
}

TEST(Projection, PerspectiveAndOrthoForTheWindowSizes) {
  const float nearPlane = 0.1f, farPlane = 1000.0f;
  const float fieldOfView = D3DX_PI / 4.0f;

  struct Case {
    int width, height;
  };
  for (const Case& size : {Case{800, 600}, Case{1, 1}, Case{1920, 1080}}) {
    SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
    float aspect = static_cast<float>(size.width) / static_cast<float>(size.height);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, fieldOfView, aspect, nearPlane, farPlane);
    D3DXMATRIX expected = ExpectedPerspective(fieldOfView, aspect, nearPlane, farPlane);
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE(::testing::Message() << "element (" << row << ", " << column << ")");
        // Units in the last place scale with the element, so large and small ones are held equally
        // tightly.
        EXPECT_FLOAT_ULPS(projection.m[row][column], expected.m[row][column], 4);
      }
    }

    D3DXMATRIX ortho;
    D3DXMatrixOrthoLH(&ortho, static_cast<float>(size.width), static_cast<float>(size.height),
                      nearPlane, farPlane);
    // Width and height are scaled to span 2 units. Depth has no divide: z / (far - near) plus the
    // last row gives 0 at the near plane and 1 at the far one. The sums are in double but use
    // 0.1f, the value the library was given.
    D3DXMATRIX expectedOrtho(2.0f / size.width, 0, 0, 0, 0, 2.0f / size.height, 0, 0, 0, 0,
                             static_cast<float>(1.0 / (1000.0 - 0.1f)), 0, 0, 0,
                             static_cast<float>(0.1f / (0.1f - 1000.0)), 1);
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE(::testing::Message() << "ortho element (" << row << ", " << column << ")");
        EXPECT_FLOAT_ULPS(ortho.m[row][column], expectedOrtho.m[row][column], 4);
      }
    }
  }
}

TEST(Projection, PerspectiveValuesAt800By600) {
  D3DXMATRIX projection;
  float aspect = 800.0f / 600.0f;
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4.0f, aspect, 0.1f, 1000.0f);
  // 1 / tan(pi / 8) = 1 + sqrt(2).
  EXPECT_FLOAT_ULPS(projection._22, 1.0 + std::sqrt(2.0), 4);
  // 0.75 is 1 / aspect, or 600 / 800.
  EXPECT_FLOAT_ULPS(projection._11, (1.0 + std::sqrt(2.0)) * 0.75, 4);
  EXPECT_FLOAT_ULPS(projection._33, 1000.0 / (1000.0 - 0.1), 4);
  EXPECT_FLOAT_ULPS(projection._43, -(0.1 * 1000.0) / (1000.0 - 0.1), 4);
  // With _34 = 1 and _44 = 0, w comes out as the view depth z, which is what makes distant things
  // smaller.
  EXPECT_EQ(projection._34, 1.0f);
  EXPECT_EQ(projection._44, 0.0f);

  // View depth near..far lands on 0..1 after the divide by w.
  D3DXVECTOR3 nearPoint(0, 0, 0.1f), farPoint(0, 0, 1000.0f), out;
  EXPECT_NEAR(D3DXVec3TransformCoord(&out, &nearPoint, &projection)->z, 0.0f, 1e-6f);
  EXPECT_NEAR(D3DXVec3TransformCoord(&out, &farPoint, &projection)->z, 1.0f, 1e-6f);
}

TEST(Colour, IsFourFloatsInRgbaOrder) {
  D3DXCOLOR colour(0.25f, 0.5f, 0.75f, 1.0f);
  const float* floats = colour;
  EXPECT_EQ(floats[0], 0.25f);
  EXPECT_EQ(floats[1], 0.5f);
  EXPECT_EQ(floats[2], 0.75f);
  EXPECT_EQ(floats[3], 1.0f);
  // Differs in alpha alone, so the comparison has to include the fourth float.
  EXPECT_NE(colour, D3DXCOLOR(0.25f, 0.5f, 0.75f, 0.0f));
}

}  // namespace
