#pragma once

#include <d3dx10math.h>

// The scene's one light: position, two colours, direction and specular
// exponent. Values are stored as given, never validated.
class LightClass {
public:
  LightClass();
  LightClass(const LightClass&) = delete;
  LightClass& operator=(const LightClass&) = delete;
  ~LightClass();

  void SetPosition(float x, float y, float z);
  void SetFirstColor(float red, float green, float blue);
  void SetDirection(float x, float y, float z);
  void SetSecondColor(float red, float green, float blue);
  void SetSpecularPower(float power);

  D3DXVECTOR3 GetPosition();
  D3DXVECTOR3 GetFirstColor();
  D3DXVECTOR3 GetDirection();
  D3DXVECTOR3 GetSecondColor();
  float GetSpecularPower();

private:
  D3DXVECTOR3 position;
  D3DXVECTOR3 firstColor;
  D3DXVECTOR3 direction;
  D3DXVECTOR3 secondColor;
  float specularPower;
};
