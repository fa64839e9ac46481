#pragma once

#include <d3d11.h>
#include <d3dx10math.h>
#include <windows.h>

// A small program written against Win32 and Direct3D 11 the way someone
// extending the viewer would write it: one window, a device and swap chain
// made in one call, a field of objects drawn instanced (one quad, its place
// and colour per instance), two overlays each drawn in a scissor rect of
// its own, each frame timed on the GPU with timestamp queries, the swap
// chain's buffers resized with the window, and the camera turned by
// dragging the mouse with the left button held (captured while held).
class FieldProgram {
public:
  static constexpr int Columns = 5;
  static constexpr int Rows = 3;
  static constexpr int Instances = Columns * Rows;
  static constexpr int Overlays = 2;
  // The camera turns this far for each pixel the mouse is dragged.
  static constexpr float RadiansPerPixel = D3DX_PI / 720.0f;

  struct Color {
    float r, g, b;
  };
  static constexpr Color Background = {0.1f, 0.1f, 0.1f};

  FieldProgram() = default;
  FieldProgram(const FieldProgram&) = delete;
  FieldProgram& operator=(const FieldProgram&) = delete;
  ~FieldProgram() { Stop(); }

  // A borderless window of clientWidth x clientHeight at (0, 0), shown,
  // with everything the frames need. False, with the step that failed in
  // *error, when one does.
  bool Start(int clientWidth, int clientHeight, const char** error);
  void Stop();

  // Dispatches every waiting message: the mouse and size changes.
  void Pump();
  // Records one frame into the back buffer, timed: the field, then the
  // overlays. Present shows it and reads the frame's GPU time.
  void Draw();
  HRESULT Present();
  // The last presented frame's GPU time in milliseconds from its two
  // timestamps; negative when the timestamps were disjoint.
  double FrameMilliseconds() const { return frameMilliseconds; }
  UINT64 TimestampFrequency() const { return timestampFrequency; }

  HWND Window() const { return window; }
  ID3D11Device* Device() const { return device; }
  ID3D11DeviceContext* Context() const { return context; }
  IDXGISwapChain* SwapChain() const { return swapChain; }
  // What the last ResizeBuffers answered (S_OK before any).
  HRESULT ResizeResult() const { return resizeResult; }
  int Resizes() const { return resizes; }
  float Yaw() const { return yaw; }
  UINT Width() const { return width; }
  UINT Height() const { return height; }

  // Where instance i's centre lands in the client area, and its colour.
  POINT Project(int i) const;
  static Color InstanceColor(int i);
  // Where a point of the world lands in the client area.
  POINT ProjectPoint(float x, float y, float z) const;
  // Overlay k's scissor rect for the client size, and its colour.
  RECT OverlayRect(int k) const;
  static Color OverlayColor(int k);

private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(HWND target, UINT message, WPARAM wParam, LPARAM lParam);
  bool MakeTargets();
  void DropTargets();
  bool MakePrograms(const char** error);
  bool MakeBuffers();
  void ViewProjection(D3DXMATRIX* out) const;
  void ReadTimestamps();

  HWND window = nullptr;
  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  IDXGISwapChain* swapChain = nullptr;
  ID3D11RenderTargetView* targetView = nullptr;
  ID3D11Texture2D* depth = nullptr;
  ID3D11DepthStencilView* depthView = nullptr;
  ID3D11VertexShader* fieldVertexShader = nullptr;
  ID3D11VertexShader* overlayVertexShader = nullptr;
  ID3D11PixelShader* pixelShader = nullptr;
  ID3D11InputLayout* fieldLayout = nullptr;
  ID3D11InputLayout* overlayLayout = nullptr;
  ID3D11Buffer* quad = nullptr;
  ID3D11Buffer* instances = nullptr;
  ID3D11Buffer* camera = nullptr;
  ID3D11Buffer* overlayCorner = nullptr;
  ID3D11RasterizerState* fieldRaster = nullptr;
  ID3D11RasterizerState* overlayRaster = nullptr;
  ID3D11Query* disjoint = nullptr;
  ID3D11Query* frameStart = nullptr;
  ID3D11Query* frameEnd = nullptr;

  UINT width = 0;
  UINT height = 0;
  float yaw = 0.0f;
  bool dragging = false;
  int dragX = 0;
  HRESULT resizeResult = S_OK;
  int resizes = 0;
  double frameMilliseconds = -1.0;
  UINT64 timestampFrequency = 0;
};
