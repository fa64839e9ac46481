#pragma once

// Single-precision vector, matrix and colour math in the D3DX style, for both
// builds (the SDK that once shipped it is gone).
//
// Conventions: matrices are stored row after row; vectors are rows multiplied
// on the left (v' = v * M), so transforms compose left to right; coordinates
// are left-handed. A positive rotation angle turns clockwise when seen from
// the tip of the rotation axis looking towards the origin.
//
// The functions take an output pointer, may be given the same object as
// input and output, and return the output pointer.

#define D3DX_PI (3.14159265358979323846f)

struct D3DXVECTOR3 {
  float x, y, z;

  D3DXVECTOR3() = default;
  D3DXVECTOR3(float x, float y, float z) : x(x), y(y), z(z) {}

  operator float*() { return &x; }
  operator const float*() const { return &x; }

  D3DXVECTOR3& operator+=(const D3DXVECTOR3& v);
  D3DXVECTOR3& operator-=(const D3DXVECTOR3& v);
  D3DXVECTOR3& operator*=(float f);
  D3DXVECTOR3& operator/=(float f);

  D3DXVECTOR3 operator+() const { return *this; }
  D3DXVECTOR3 operator-() const { return D3DXVECTOR3(-x, -y, -z); }

  D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const;
  D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const;
  D3DXVECTOR3 operator*(float f) const;
  D3DXVECTOR3 operator/(float f) const;

  bool operator==(const D3DXVECTOR3& v) const;
  bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};

D3DXVECTOR3 operator*(float f, const D3DXVECTOR3& v);

struct D3DXMATRIX {
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };

  D3DXMATRIX() = default;
  explicit D3DXMATRIX(const float* values);
  D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
             float m31, float m32, float m33, float m34, float m41, float m42, float m43,
             float m44);

  float& operator()(unsigned int row, unsigned int column) { return m[row][column]; }
  float operator()(unsigned int row, unsigned int column) const { return m[row][column]; }

  operator float*() { return &_11; }
  operator const float*() const { return &_11; }

  D3DXMATRIX& operator*=(const D3DXMATRIX& other);
  D3DXMATRIX operator*(const D3DXMATRIX& other) const;

  bool operator==(const D3DXMATRIX& other) const;
  bool operator!=(const D3DXMATRIX& other) const { return !(*this == other); }
};

struct D3DXCOLOR {
  float r, g, b, a;

  D3DXCOLOR() = default;
  D3DXCOLOR(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}

  operator float*() { return &r; }
  operator const float*() const { return &r; }

  bool operator==(const D3DXCOLOR& c) const;
  bool operator!=(const D3DXCOLOR& c) const { return !(*this == c); }
};

static_assert(sizeof(D3DXVECTOR3) == 12, "D3DXVECTOR3 is three packed floats");
static_assert(sizeof(D3DXMATRIX) == 64, "D3DXMATRIX is sixteen packed floats");
static_assert(sizeof(D3DXCOLOR) == 16, "D3DXCOLOR is four packed floats");

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
// A zero vector stays zero instead of turning into NaNs.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
// (v, 1) * m, divided by the resulting w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
// The axis need not be of unit length; it is normalised first.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
// Maps view-space depth zn..zf to 0..1; fovy is the vertical field of view.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn,
                                       float zf);
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zn, float zf);
