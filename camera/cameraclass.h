#pragma once

#include <d3dx10math.h>

// How moves and turns follow the camera: in FreeFlight along its own axes;
// Grounded keeps walking horizontal, flying vertical and yawing about the
// world's y axis, and ignores rolls.
enum CameraMode {
  Grounded = 0,
  FreeFlight = 1,
};

// The viewer: an eye point with three orthonormal axes (right, up, look) in
// left-handed world space.
class CameraClass {
public:
  CameraClass();
  CameraClass(const CameraClass&) = delete;
  CameraClass& operator=(const CameraClass&) = delete;
  ~CameraClass();

  void SetPosition(const D3DXVECTOR3& position);
  void GetPosition(D3DXVECTOR3& position);
  void GetRight(D3DXVECTOR3& right);
  void GetUp(D3DXVECTOR3& up);
  void GetLook(D3DXVECTOR3& look);

  void SetMode(CameraMode mode);
  void Reset();

  void Walk(float units);
  void Strafe(float units);
  void Fly(float units);

  void Pitch(float angle);
  void Yaw(float angle);
  void Roll(float angle);

  void GetViewMatrix(D3DXMATRIX& viewMatrix);

private:
  CameraMode mode;
  D3DXVECTOR3 right;
  D3DXVECTOR3 up;
  D3DXVECTOR3 look;
  D3DXVECTOR3 position;
};

static_assert(sizeof(CameraMode) == 4, "CameraMode is a 4-byte enumeration");
