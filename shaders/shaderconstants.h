#pragma once

#include <cstddef>

#include <d3dx10math.h>

// The constant-buffer records the shader classes write and the HLSL sources
// read, byte for byte.

// Register b0 of both vertex programs. The matrices are stored transposed,
// so that HLSL's default column-major packing reads them back as they were.
struct MatrixConstants {
  D3DXMATRIX world;
  D3DXMATRIX view;
  D3DXMATRIX projection;
};
static_assert(sizeof(MatrixConstants) == 192, "three packed 4 x 4 float matrices");
static_assert(offsetof(MatrixConstants, view) == 64, "view follows world");
static_assert(offsetof(MatrixConstants, projection) == 128, "projection follows view");

// Register b1 of the lit vertex program: the light, the eye point and the
// material, three floats per vector with no padding between them, which is
// not HLSL's own packing; "light.vs" reads the record accordingly.
struct LightMaterialConstants {
  D3DXVECTOR3 lightPosition;
  D3DXVECTOR3 lightSecondColor;
  D3DXVECTOR3 lightFirstColor;
  D3DXVECTOR3 cameraPosition;
  D3DXVECTOR3 Ke;
  D3DXVECTOR3 Ka;
  D3DXVECTOR3 Kd;
  D3DXVECTOR3 Ks;
  float specularPower;
};
static_assert(sizeof(LightMaterialConstants) == 100, "eight packed vectors and a float");
static_assert(offsetof(LightMaterialConstants, lightSecondColor) == 12, "record offsets");
static_assert(offsetof(LightMaterialConstants, lightFirstColor) == 24, "record offsets");
static_assert(offsetof(LightMaterialConstants, cameraPosition) == 36, "record offsets");
static_assert(offsetof(LightMaterialConstants, Ke) == 48, "record offsets");
static_assert(offsetof(LightMaterialConstants, Ka) == 60, "record offsets");
static_assert(offsetof(LightMaterialConstants, Kd) == 72, "record offsets");
static_assert(offsetof(LightMaterialConstants, Ks) == 84, "record offsets");
static_assert(offsetof(LightMaterialConstants, specularPower) == 96, "record offsets");

// Constant buffers come in whole 16-byte registers: the record rounded up.
constexpr unsigned int LightMaterialBufferSize = 112;
static_assert(LightMaterialBufferSize % 16 == 0 &&
                  LightMaterialBufferSize >= sizeof(LightMaterialConstants) &&
                  LightMaterialBufferSize - sizeof(LightMaterialConstants) < 16,
              "the record in whole registers");
