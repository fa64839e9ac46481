/*
 * Implements vector, matrix and colour arithmetic for the D3DX math types in plain floats. Vectors
 * are rows multiplied from the left, so translation sits in the fourth row and a product a * b
 * applies a first. The pointer functions return out so that calls can nest, and they finish
 * reading their inputs before writing it, so out may be one of them. Angles are in radians.
 */
#include <d3dx10math.h>

#include <cmath>
#include <cstring>

D3DXVECTOR3& D3DXVECTOR3::operator+=(const D3DXVECTOR3& v) {
  x += v.x;
  y += v.y;
  z += v.z;
  return *this;
}

D3DXVECTOR3& D3DXVECTOR3::operator-=(const D3DXVECTOR3& v) {
  x -= v.x;
  y -= v.y;
  z -= v.z;
  return *this;
}

// The factor is passed by value, so v *= v.x scales all three components by the original x.
D3DXVECTOR3& D3DXVECTOR3::operator*=(float f) {
  x *= f;
  y *= f;
  z *= f;
  return *this;
}

D3DXVECTOR3& D3DXVECTOR3::operator/=(float f) {
  x /= f;
  y /= f;
  z /= f;
  return *this;
}

D3DXVECTOR3 D3DXVECTOR3::operator+(const D3DXVECTOR3& v) const {
  return D3DXVECTOR3(x + v.x, y + v.y, z + v.z);
}

D3DXVECTOR3 D3DXVECTOR3::operator-(const D3DXVECTOR3& v) const {
  return D3DXVECTOR3(x - v.x, y - v.y, z - v.z);
}

D3DXVECTOR3 D3DXVECTOR3::operator*(float f) const {
  return D3DXVECTOR3(x * f, y * f, z * f);
}

D3DXVECTOR3 D3DXVECTOR3::operator/(float f) const {
  return D3DXVECTOR3(x / f, y / f, z / f);
}

// Compares exactly, with no tolerance: results that differ by rounding are unequal, and a NaN
// component makes a vector unequal even to itself.
bool D3DXVECTOR3::operator==(const D3DXVECTOR3& v) const {
  return x == v.x && y == v.y && z == v.z;
}

D3DXVECTOR3 operator*(float f, const D3DXVECTOR3& v) {
  return v * f;
}

// Reads 16 floats in row order; values must point to at least that many.
D3DXMATRIX::D3DXMATRIX(const float* values) {
  std::memcpy(m, values, sizeof(m));
}

D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23,
                       float m24, float m31, float m32, float m33, float m34, float m41, float m42,
                       float m43, float m44)
    : _11(m11),
      _12(m12),
      _13(m13),
      _14(m14),
      _21(m21),
      _22(m22),
      _23(m23),
      _24(m24),
      _31(m31),
      _32(m32),
      _33(m33),
      _34(m34),
      _41(m41),
      _42(m42),
      _43(m43),
      _44(m44) {}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& other) {
  // The left operand is also the destination, which works because D3DXMatrixMultiply builds its
  // product in a local.
  D3DXMatrixMultiply(this, this, &other);
  return *this;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const {
  D3DXMATRIX product;
  D3DXMatrixMultiply(&product, this, &other);
  return product;
}

bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      if (m[row][column] != other.m[row][column]) {
        return false;
      }
    }
  }
  return true;
}

bool D3DXCOLOR::operator==(const D3DXCOLOR& c) const {
  return r == c.r && g == c.g && b == c.b && a == c.a;
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

// (1, 0, 0) and (0, 1, 0) give (0, 0, 1); swapping the inputs flips the sign.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  // Computed into a local first: out may be a or b.
  D3DXVECTOR3 cross(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z,
                    a->x * b->y - a->y * b->x);
  *out = cross;
  return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  float length = std::sqrt(D3DXVec3Dot(v, v));
  // A zero vector stays zero instead of turning into NaN through 0 / 0. Otherwise (3, 4, 0) has
  // length 5 and becomes (0.6, 0.8, 0).
  if (length == 0.0f) {
    *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  } else {
    *out = *v / length;
  }
  return out;
}

// Treats v as a point with a fourth component of 1, so the fourth row translates it, then divides
// by w. With a fourth column of 0, 0, 0, 1 the divisor is 1; with the perspective matrix below it
// is the point's z.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  float x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41;
  float y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42;
  float z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43;
  float w = v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44;
  *out = D3DXVECTOR3(x / w, y / w, z / w);
  return out;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                    0.0f, 0.0f, 1.0f);
  return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  // Filled separately because out may be m, where writing in place would overwrite elements not
  // yet read.
  D3DXMATRIX transposed;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      transposed.m[column][row] = m->m[row][column];
    }
  }
  *out = transposed;
  return out;
}

// Each element is a row of a times a column of b, so the order matters: a rotation times a
// translation turns a point first and moves it afterwards.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  D3DXMATRIX product;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      product.m[row][column] = a->m[row][0] * b->m[0][column] + a->m[row][1] * b->m[1][column] +
                               a->m[row][2] * b->m[2][column] + a->m[row][3] * b->m[3][column];
    }
  }
  *out = product;
  return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 n;
  // The formula holds only for a unit axis, so callers may pass one of any nonzero length. For (0,
  // 1, 0) the matrix is the same as D3DXMatrixRotationY's.
  D3DXVec3Normalize(&n, axis);
  float c = std::cos(angle);
  float s = std::sin(angle);
  float t = 1.0f - c;
  *out = D3DXMATRIX(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0.0f,
                    t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0.0f,
                    t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0.0f, 0.0f,
                    0.0f, 0.0f, 1.0f);
  return out;
}

// A quarter turn takes (0, 0, 1) to (1, 0, 0), and (1, 0, 0) to (0, 0, -1).
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  float c = std::cos(angle);
  float s = std::sin(angle);
  *out = D3DXMATRIX(c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f, 0.0f, 0.0f, 0.0f,
                    1.0f);
  return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn,
                                       float zf) {
  // A vertical field of 90 degrees gives a yScale of 1, and an aspect of 2 then gives an xScale of
  // 0.5.
  float yScale = 1.0f / std::tan(fovy / 2.0f);
  float xScale = yScale / aspect;
  // Depth runs from 0 at zn to 1 at zf after the division by w. With zn 1 and zf 101 the scale is
  // 1.01 and the offset -1.01, so z = 101 gives (102.01 - 1.01) / 101 = 1. zn and zf must differ.
  float depthScale = zf / (zf - zn);
  *out = D3DXMATRIX(xScale, 0.0f, 0.0f, 0.0f, 0.0f, yScale, 0.0f, 0.0f, 0.0f, 0.0f, depthScale,
                    1.0f, 0.0f, 0.0f, -zn * zf / (zf - zn), 0.0f);
  return out;
}

// Here w stays 1, so depth is linear: (z - zn) / (zf - zn), or 0.5 at z = 51 for zn 1 and zf 101.
// A width of 200 maps x = 100 to 1.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zn, float zf) {
  *out = D3DXMATRIX(2.0f / width, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f / height, 0.0f, 0.0f, 0.0f, 0.0f,
                    1.0f / (zf - zn), 0.0f, 0.0f, 0.0f, zn / (zn - zf), 1.0f);
  return out;
}
