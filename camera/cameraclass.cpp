/*
 * Keeps an eye point and three axes, which moves and turns change in place, and builds a view
 * matrix from them on request. Moves add to the position; turns rotate two of the axes, and the
 * mode decides which directions they follow. Rounding errors stay in the axes until GetViewMatrix,
 * which writes the repaired axes back.
 */
#include "cameraclass.h"

CameraClass::CameraClass()
    : mode(FreeFlight),
      right(1.0f, 0.0f, 0.0f),
      up(0.0f, 1.0f, 0.0f),
      look(0.0f, 0.0f, 1.0f),
      position(0.0f, 0.0f, 0.0f) {}

CameraClass::~CameraClass() {}

void CameraClass::SetPosition(const D3DXVECTOR3& position) {
  this->position = position;
}

void CameraClass::GetPosition(D3DXVECTOR3& position) {
  position = this->position;
}

void CameraClass::GetRight(D3DXVECTOR3& right) {
  right = this->right;
}

void CameraClass::GetUp(D3DXVECTOR3& up) {
  up = this->up;
}

void CameraClass::GetLook(D3DXVECTOR3& look) {
  look = this->look;
}

void CameraClass::SetMode(CameraMode mode) {
  this->mode = mode;
}

// The mode is kept; only the position and axes go back to their starting values.
void CameraClass::Reset() {
  position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  right = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
  up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  look = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
}

// Grounded moves use the horizontal part of the axis as it is, without
// rescaling it: a camera pitched up or down walks more slowly.
void CameraClass::Walk(float units) {
  if (mode == Grounded) {
    // With look pitched 60 degrees down, Walk(10) covers 5 units of ground.
    position += D3DXVECTOR3(look.x, 0.0f, look.z) * units;
  } else {
    position += look * units;
  }
}

void CameraClass::Strafe(float units) {
  if (mode == Grounded) {
    position += D3DXVECTOR3(right.x, 0.0f, right.z) * units;
  } else {
    position += right * units;
  }
}

void CameraClass::Fly(float units) {
  if (mode == Grounded) {
    position.y += units;
  } else {
    position += up * units;
  }
}

void CameraClass::Pitch(float angle) {
  D3DXMATRIX turn;
  // Angles are in radians. A positive one tips look downwards: a quarter turn takes (0, 0, 1) to
  // (0, -1, 0).
  D3DXMatrixRotationAxis(&turn, &right, angle);

  D3DXVec3TransformCoord(&up, &up, &turn);
  D3DXVec3TransformCoord(&look, &look, &turn);
}

void CameraClass::Yaw(float angle) {
  D3DXMATRIX turn;
  if (mode == Grounded) {
    D3DXMatrixRotationY(&turn, angle);
  } else {
    D3DXMatrixRotationAxis(&turn, &up, angle);
  }

  // up is not turned here: a turn about up leaves it as it is, and after a grounded yaw
  // GetViewMatrix derives it from look and right.
  D3DXVec3TransformCoord(&right, &right, &turn);
  D3DXVec3TransformCoord(&look, &look, &turn);
}

void CameraClass::Roll(float angle) {
  if (mode != FreeFlight) {
    return;
  }

  D3DXMATRIX turn;
  D3DXMatrixRotationAxis(&turn, &look, angle);

  D3DXVec3TransformCoord(&right, &right, &turn);
  D3DXVec3TransformCoord(&up, &up, &turn);
}

// The look direction is kept and the other two axes are rebuilt from it,
// which removes the drift that many small turns accumulate.
void CameraClass::GetViewMatrix(D3DXMATRIX& viewMatrix) {
  D3DXVec3Normalize(&look, &look);

  // The order of the factors sets the sign: (0, 0, 1) cross (1, 0, 0) gives (0, 1, 0).
  D3DXVec3Cross(&up, &look, &right);
  D3DXVec3Normalize(&up, &up);

  D3DXVec3Cross(&right, &up, &look);
  D3DXVec3Normalize(&right, &right);

  // An eye at (0, 0, -10) with the starting axes gives z = 10, so the world's origin lies ten
  // units ahead.
  float x = -D3DXVec3Dot(&right, &position);
  float y = -D3DXVec3Dot(&up, &position);
  float z = -D3DXVec3Dot(&look, &position);

  viewMatrix = D3DXMATRIX(right.x, up.x, look.x, 0.0f, right.y, up.y, look.y, 0.0f, right.z, up.z,
                          look.z, 0.0f, x, y, z, 1.0f);
}
