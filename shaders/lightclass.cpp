/*
 * Keeps the light's values between frames. Each setter replaces one value, and the getters return
 * copies, so changing a returned vector leaves the light as it was.
 */
#include "lightclass.h"

// The direction is not a unit vector: (-1, -1, 1) has a length of about 1.73, and nothing here
// normalises it.
LightClass::LightClass()
    : position(1.0f, 8.0f, 1.0f),
      firstColor(1.0f, 1.0f, 1.0f),
      direction(-1.0f, -1.0f, 1.0f),
      secondColor(1.0f, 1.0f, 1.0f),
      specularPower(5.0f) {}

LightClass::~LightClass() {}

void LightClass::SetPosition(float x, float y, float z) {
  position = D3DXVECTOR3(x, y, z);
}

void LightClass::SetFirstColor(float red, float green, float blue) {
  firstColor = D3DXVECTOR3(red, green, blue);
}

void LightClass::SetDirection(float x, float y, float z) {
  direction = D3DXVECTOR3(x, y, z);
}

void LightClass::SetSecondColor(float red, float green, float blue) {
  secondColor = D3DXVECTOR3(red, green, blue);
}

void LightClass::SetSpecularPower(float power) {
  specularPower = power;
}

D3DXVECTOR3 LightClass::GetPosition() {
  return position;
}

D3DXVECTOR3 LightClass::GetFirstColor() {
  return firstColor;
}

D3DXVECTOR3 LightClass::GetDirection() {
  return direction;
}

D3DXVECTOR3 LightClass::GetSecondColor() {
  return secondColor;
}

float LightClass::GetSpecularPower() {
  return specularPower;
}
