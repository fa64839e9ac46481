// A camera that logs its moves, turns and resets in the order they come.

#include <cameraclass.h>

#include "scenescript.h"

using scenetest::Call;
using scenetest::Scene;

// Starts at the origin with unit axes. The turns below never change the axes; they are only
// logged.
CameraClass::CameraClass()
    : mode(FreeFlight),
      right(1.0f, 0.0f, 0.0f),
      up(0.0f, 1.0f, 0.0f),
      look(0.0f, 0.0f, 1.0f),
      position(0.0f, 0.0f, 0.0f) {}

CameraClass::~CameraClass() {}

// The one logged call that also changes state: GetPosition returns what was last set here.
void CameraClass::SetPosition(const D3DXVECTOR3& position) {
  Scene().log.push_back(Call("SetPosition", position.x, position.y, position.z));
  // The parameter hides the member of the same name, so this-> is needed.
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

// Leaves position alone, so a reset without a following SetPosition would keep the old place.
void CameraClass::Reset() {
  Scene().log.push_back(Call("Reset"));
}

void CameraClass::Walk(float units) {
  Scene().log.push_back(Call("Walk", units));
}

void CameraClass::Strafe(float units) {
  Scene().log.push_back(Call("Strafe", units));
}

void CameraClass::Fly(float units) {
  Scene().log.push_back(Call("Fly", units));
}

void CameraClass::Pitch(float angle) {
  Scene().log.push_back(Call("Pitch", angle));
}

void CameraClass::Yaw(float angle) {
  Scene().log.push_back(Call("Yaw", angle));
}

void CameraClass::Roll(float angle) {
  Scene().log.push_back(Call("Roll", angle));
}

// Gives callers a defined matrix, whatever moves were logged before.
void CameraClass::GetViewMatrix(D3DXMATRIX& viewMatrix) {
  D3DXMatrixIdentity(&viewMatrix);
}
