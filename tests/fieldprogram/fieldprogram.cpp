/*
 * Draws rows of coloured quads, with overlays cut to rectangles on top, through Direct3D 11 in a
 * window of its own, and times each frame on the GPU. Start opens the window first, since the
 * device, targets, programs and buffers depend on it or on one another. Draw records a frame
 * between timestamp queries and Present shows it and reads them, so the two are called in that
 * order. Window messages reach the object through the current pointer: dragging turns yaw, and a
 * size change rebuilds the targets. ProjectPoint uses the same matrix as the shader, so it can say
 * where a point lands on the screen.
 */
#include "fieldprogram.h"

#include <d3dcompiler.h>
#include <windowsx.h>

#include <cstring>

namespace {

// The one program whose window is open: what its window procedure reaches.
FieldProgram* current = nullptr;

const wchar_t* const ClassName = L"FieldProgram";

// One quad of the field, and of an overlay where it covers the screen.
const char* const Source = R"(
cbuffer Camera : register(b0)
{
    matrix viewProjection;
};

struct FieldInput
{
    float2 corner : POSITION;
    float3 place : PLACE;
    float3 color : COLOR;
};

struct OverlayInput
{
    float2 corner : POSITION;
    float3 color : COLOR;
};

struct PixelInput
{
    float4 position : SV_POSITION;
    float3 color : COLOR;
};

PixelInput FieldVertex(FieldInput input)
{
    PixelInput output;
    float3 world = float3(input.corner * 0.8f, 0.0f) + input.place;
    output.position = mul(float4(world, 1.0f), viewProjection);
    output.color = input.color;
    return output;
}

PixelInput OverlayVertex(OverlayInput input)
{
    PixelInput output;
    output.position = float4(input.corner, 0.0f, 1.0f);
    output.color = input.color;
    return output;
}

float4 ColorPixel(PixelInput input) : SV_TARGET
{
    return float4(input.color, 1.0f);
}
)";

// Takes the pointer by reference so that the caller's own copy becomes null. Stop relies on this
// to run after a Start that got only part of the way.
template <typename T>
void Drop(T*& object) {
  if (object != nullptr) {
    object->Release();
    object = nullptr;
  }
}

// On success the caller owns the blob in code and has to release it. The messages are tested apart
// from the result because a successful compile can also produce warnings.
HRESULT Compile(const char* entry, const char* profile, ID3DBlob** code) {
  ID3DBlob* messages = nullptr;
  const HRESULT hr = D3DCompile(Source, std::strlen(Source), "field.hlsl", nullptr, nullptr, entry,
                                profile, D3DCOMPILE_ENABLE_STRICTNESS, 0, code, &messages);
  if (messages != nullptr) {
    OutputDebugStringA(static_cast<const char*>(messages->GetBufferPointer()));
    messages->Release();
  }
  return hr;
}

// The layout of one record in the instance buffers. The input layouts read the colour at byte 12,
// right after three 4-byte floats, so a change here has to be made in MakePrograms too.
struct PlaceAndColor {
  float x, y, z;
  FieldProgram::Color color;
};

}  // namespace

bool FieldProgram::Start(int clientWidth, int clientHeight, const char** error) {
  *error = nullptr;
  // Every failure after this point leaves through here, so that Stop releases whatever was already
  // made. The steps are string literals, so the caller may keep the pointer.
  auto fail = [&](const char* step) {
    *error = step;
    Stop();
    return false;
  };
  // Set before the window exists, because CreateWindowExW already sends messages to WindowProc
  // while it runs.
  current = this;
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = ClassName;
  if (RegisterClassExW(&windowClass) == 0) return fail("RegisterClassExW");
  window = CreateWindowExW(0, ClassName, L"Field", WS_POPUP, 0, 0, clientWidth, clientHeight,
                           nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return fail("CreateWindowExW");
  ShowWindow(window, SW_SHOW);
  Pump();
  // The size is read back rather than taken from the arguments, as the system may have given the
  // window another one. WM_SIZE cannot have stored it yet: Handle ignores that message while there
  // is no swap chain.
  RECT client = {};
  GetClientRect(window, &client);
  width = static_cast<UINT>(client.right - client.left);
  height = static_cast<UINT>(client.bottom - client.top);

  DXGI_SWAP_CHAIN_DESC desc = {};
  desc.BufferCount = 1;
  desc.BufferDesc.Width = width;
  desc.BufferDesc.Height = height;
  desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.BufferDesc.RefreshRate = {60, 1};
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.OutputWindow = window;
  desc.SampleDesc.Count = 1;
  desc.Windowed = TRUE;
  desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  // The only level asked for, so creation fails on a device without 11_0 instead of falling back
  // to a lower one.
  const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
  if (FAILED(D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1,
                                           D3D11_SDK_VERSION, &desc, &swapChain, &device, nullptr,
                                           &context))) {
    return fail("D3D11CreateDeviceAndSwapChain");
  }
  if (!MakeTargets()) return fail("the back buffer's view and the depth buffer");
  if (!MakePrograms(error)) return fail(*error);
  if (!MakeBuffers()) return fail("the buffers");

  D3D11_RASTERIZER_DESC raster = {};
  raster.FillMode = D3D11_FILL_SOLID;
  // Without culling, the winding of the quad's triangles does not matter.
  raster.CullMode = D3D11_CULL_NONE;
  raster.DepthClipEnable = TRUE;
  if (FAILED(device->CreateRasterizerState(&raster, &fieldRaster))) return fail("field raster");
  // The second state differs from the first only in this flag. The field needs the one without it,
  // or it would be cut to the scissor rect that the last overlay of the previous frame left set.
  raster.ScissorEnable = TRUE;
  if (FAILED(device->CreateRasterizerState(&raster, &overlayRaster))) return fail("overlay raster");

  D3D11_QUERY_DESC query = {D3D11_QUERY_TIMESTAMP_DISJOINT, 0};
  if (FAILED(device->CreateQuery(&query, &disjoint))) return fail("the disjoint query");
  query.Query = D3D11_QUERY_TIMESTAMP;
  if (FAILED(device->CreateQuery(&query, &frameStart)) ||
      FAILED(device->CreateQuery(&query, &frameEnd))) {
    return fail("the timestamp queries");
  }
  return true;
}

void FieldProgram::Stop() {
  // Unbinds everything first, since the context holds references of its own to what is bound and
  // would keep those objects alive past the releases below.
  if (context != nullptr) context->ClearState();
  Drop(disjoint);
  Drop(frameStart);
  Drop(frameEnd);
  Drop(fieldRaster);
  Drop(overlayRaster);
  Drop(quad);
  Drop(instances);
  Drop(camera);
  Drop(overlayCorner);
  Drop(fieldLayout);
  Drop(overlayLayout);
  Drop(fieldVertexShader);
  Drop(overlayVertexShader);
  Drop(pixelShader);
  DropTargets();
  Drop(swapChain);
  Drop(context);
  Drop(device);
  // The window goes after the swap chain that presents to it, and the class after the window,
  // because a class with an open window cannot be unregistered. The current pointer is still set
  // here, so the messages of DestroyWindow reach Handle, which finds no swap chain and leaves
  // sizes alone.
  if (window != nullptr) {
    DestroyWindow(window);
    window = nullptr;
    UnregisterClassW(ClassName, GetModuleHandleW(nullptr));
  }
  if (current == this) current = nullptr;
}

// Needs width and height to match the back buffer already, because a depth buffer must have the
// size of the target it is bound with. After a failure halfway, DropTargets releases what was
// made.
bool FieldProgram::MakeTargets() {
  ID3D11Texture2D* backBuffer = nullptr;
  if (FAILED(swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D),
                                  reinterpret_cast<void**>(&backBuffer)))) {
    return false;
  }
  const HRESULT hr = device->CreateRenderTargetView(backBuffer, nullptr, &targetView);
  // The view keeps its own reference. This one is released before the result is checked, so that
  // no path leaves it behind: a reference still held would make a later ResizeBuffers fail.
  backBuffer->Release();
  if (FAILED(hr)) return false;
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = width;
  desc.Height = height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
  return SUCCEEDED(device->CreateTexture2D(&desc, nullptr, &depth)) &&
         SUCCEEDED(device->CreateDepthStencilView(depth, nullptr, &depthView));
}

void FieldProgram::DropTargets() {
  Drop(targetView);
  Drop(depthView);
  Drop(depth);
}

bool FieldProgram::MakePrograms(const char** error) {
  ID3DBlob* field = nullptr;
  ID3DBlob* overlay = nullptr;
  ID3DBlob* pixel = nullptr;
  bool made = false;
  // The first failure skips the remaining compiles, whose blobs stay null; Drop accepts that
  // below.
  if (FAILED(Compile("FieldVertex", "vs_4_0", &field)) ||
      FAILED(Compile("OverlayVertex", "vs_4_0", &overlay)) ||
      FAILED(Compile("ColorPixel", "ps_4_0", &pixel))) {
    *error = "compiling the programs";
  } else {
    // Slot 0 advances with each vertex and slot 1 once per instance, so all six vertices of a quad
    // share one place and colour.
    const D3D11_INPUT_ELEMENT_DESC fieldElements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"PLACE", 0, DXGI_FORMAT_R32G32B32_FLOAT, 1, 0, D3D11_INPUT_PER_INSTANCE_DATA, 1},
        {"COLOR", 0, DXGI_FORMAT_R32G32B32_FLOAT, 1, 12, D3D11_INPUT_PER_INSTANCE_DATA, 1},
    };
    // The overlays' colours follow their corner's place in the same record.
    const D3D11_INPUT_ELEMENT_DESC overlayElements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"COLOR", 0, DXGI_FORMAT_R32G32B32_FLOAT, 1, 12, D3D11_INPUT_PER_INSTANCE_DATA, 1},
    };
    // The layouts are checked against the vertex shaders' input signatures, which is why the blobs
    // are kept until both layouts exist.
    made =
        SUCCEEDED(device->CreateVertexShader(field->GetBufferPointer(), field->GetBufferSize(),
                                             nullptr, &fieldVertexShader)) &&
        SUCCEEDED(device->CreateVertexShader(overlay->GetBufferPointer(), overlay->GetBufferSize(),
                                             nullptr, &overlayVertexShader)) &&
        SUCCEEDED(device->CreatePixelShader(pixel->GetBufferPointer(), pixel->GetBufferSize(),
                                            nullptr, &pixelShader)) &&
        SUCCEEDED(device->CreateInputLayout(fieldElements, 3, field->GetBufferPointer(),
                                            field->GetBufferSize(), &fieldLayout)) &&
        SUCCEEDED(device->CreateInputLayout(overlayElements, 2, overlay->GetBufferPointer(),
                                            overlay->GetBufferSize(), &overlayLayout));
    if (!made) *error = "the programs and their input layouts";
  }
  Drop(field);
  Drop(overlay);
  Drop(pixel);
  return made;
}

bool FieldProgram::MakeBuffers() {
  // Two triangles of three corners each, the six vertices that both draws ask for. The field's
  // shader scales them to a quad 1.6 units wide; the overlay's uses them directly as clip
  // coordinates, where -1 to 1 spans the whole viewport.
  const float corners[] = {-1, -1, -1, 1, 1, 1, -1, -1, 1, 1, 1, -1};
  D3D11_BUFFER_DESC desc = {};
  desc.Usage = D3D11_USAGE_IMMUTABLE;
  desc.BindFlags = D3D11_BIND_VERTEX_BUFFER;
  desc.ByteWidth = sizeof(corners);
  D3D11_SUBRESOURCE_DATA data = {corners, 0, 0};
  // An immutable buffer can only be filled at its creation, so the data is passed here. The same
  // two descriptions are then reused with a new size and source.
  if (FAILED(device->CreateBuffer(&desc, &data, &quad))) return false;

  PlaceAndColor field[Instances];
  for (int i = 0; i < Instances; ++i) {
    const int column = i % Columns;
    const int row = i / Columns;
    // Column 0 of row 0 lies at (-6, 2.5, 12), and column 2 of row 1 straight ahead at (0, 0, 12).
    // Project repeats this formula and has to change with it.
    field[i] = {(column - 2) * 3.0f, (1 - row) * 2.5f, 12.0f, InstanceColor(i)};
  }
  desc.ByteWidth = sizeof(field);
  data.pSysMem = field;
  if (FAILED(device->CreateBuffer(&desc, &data, &instances))) return false;

  // One record per overlay; drawn one at a time from its start instance.
  PlaceAndColor overlays[Overlays];
  for (int k = 0; k < Overlays; ++k) {
    // The place is only padding: the overlay's layout does not read it, but the shared record lets
    // both draws use one stride.
    overlays[k] = {0, 0, 0, OverlayColor(k)};
  }
  desc.ByteWidth = sizeof(overlays);
  data.pSysMem = overlays;
  if (FAILED(device->CreateBuffer(&desc, &data, &overlayCorner))) return false;

  // The camera changes from frame to frame, so its buffer is writable by the CPU. It starts
  // without contents; Draw fills it before the field is drawn.
  desc.Usage = D3D11_USAGE_DYNAMIC;
  desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
  desc.ByteWidth = sizeof(D3DXMATRIX);
  return SUCCEEDED(device->CreateBuffer(&desc, nullptr, &camera));
}

// Handles whatever is waiting in the thread's queue and returns once it is empty, without blocking
// for more.
void FieldProgram::Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void FieldProgram::ViewProjection(D3DXMATRIX* out) const {
  // The camera stands at the origin looking along +z, turned by yaw: the
  // world turns the other way.
  D3DXMATRIX view, projection;
  // With yaw a, a point at (sin a, 0, cos a) turns to (0, 0, 1), the middle of the picture.
  D3DXMatrixRotationY(&view, -yaw);
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3.0f,
                             static_cast<float>(width) / static_cast<float>(height), 0.5f, 100.0f);
  // View comes first because points are row vectors multiplied from the left, both in the shader
  // and in ProjectPoint.
  D3DXMatrixMultiply(out, &view, &projection);
}

void FieldProgram::Draw() {
  D3DXMATRIX viewProjection;
  ViewProjection(&viewProjection);
  D3D11_MAPPED_SUBRESOURCE mapped;
  if (SUCCEEDED(context->Map(camera, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
    D3DXMATRIX transposed;
    // D3DX stores matrices by rows, while the shader reads its constant buffer by columns, the
    // HLSL default. Without the transpose the field would land elsewhere than ProjectPoint says.
    D3DXMatrixTranspose(&transposed, &viewProjection);
    std::memcpy(mapped.pData, &transposed, sizeof(transposed));
    context->Unmap(camera, 0);
  }

  // The disjoint query has to enclose both timestamps, as it supplies their frequency and tells
  // whether they can be compared. A timestamp query has no Begin; End alone records the time.
  context->Begin(disjoint);
  context->End(frameStart);
  // Bound anew in each frame, since a size change unbinds the targets and replaces them.
  context->OMSetRenderTargets(1, &targetView, depthView);
  const D3D11_VIEWPORT viewport = {0, 0, static_cast<float>(width), static_cast<float>(height),
                                   0, 1};
  context->RSSetViewports(1, &viewport);
  const float background[4] = {Background.r, Background.g, Background.b, 1};
  context->ClearRenderTargetView(targetView, background);
  // The field's quads lie nearer than 1.0 and pass the default less-than test. The overlays, at
  // depth 0, then pass over the field.
  context->ClearDepthStencilView(depthView, D3D11_CLEAR_DEPTH, 1.0f, 0);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  context->PSSetShader(pixelShader, nullptr, 0);

  // The field: one quad, instanced.
  ID3D11Buffer* buffers[] = {quad, instances};
  const UINT strides[] = {2 * sizeof(float), sizeof(PlaceAndColor)};
  const UINT offsets[] = {0, 0};
  context->IASetVertexBuffers(0, 2, buffers, strides, offsets);
  context->IASetInputLayout(fieldLayout);
  context->VSSetShader(fieldVertexShader, nullptr, 0);
  context->VSSetConstantBuffers(0, 1, &camera);
  context->RSSetState(fieldRaster);
  context->DrawInstanced(6, Instances, 0, 0);

  // The overlays: the whole screen, each cut to its scissor rect.
  buffers[1] = overlayCorner;
  context->IASetVertexBuffers(0, 2, buffers, strides, offsets);
  context->IASetInputLayout(overlayLayout);
  context->VSSetShader(overlayVertexShader, nullptr, 0);
  context->RSSetState(overlayRaster);
  for (int k = 0; k < Overlays; ++k) {
    const RECT rect = OverlayRect(k);
    const D3D11_RECT scissor = {rect.left, rect.top, rect.right, rect.bottom};
    context->RSSetScissorRects(1, &scissor);
    // The start instance k selects record k of slot 1, and with it the overlay's colour.
    context->DrawInstanced(6, 1, 0, static_cast<UINT>(k));
  }
  context->End(frameEnd);
  context->End(disjoint);
}

HRESULT FieldProgram::Present() {
  // Interval 0 presents without waiting for the vertical blank. The result is kept apart, so a
  // timing that fails does not change what the caller gets.
  const HRESULT hr = swapChain->Present(0, 0);
  ReadTimestamps();
  return hr;
}

void FieldProgram::ReadTimestamps() {
  D3D11_QUERY_DATA_TIMESTAMP_DISJOINT timing = {};
  UINT64 start = 0, end = 0;
  // Asked until they are ready, for at most five seconds.
  LARGE_INTEGER frequency, begun, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&begun);
  // Polls one query and gives false on an error or a timeout. The start time is shared, so the
  // five seconds cover the three queries together. GetData without flags also flushes the
  // commands, so the GPU gets to work on what is being waited for.
  auto wait = [&](ID3D11Asynchronous* query, void* data, UINT size) {
    HRESULT hr;
    while ((hr = context->GetData(query, data, size, 0)) == S_FALSE) {
      QueryPerformanceCounter(&now);
      if (now.QuadPart - begun.QuadPart > 5 * frequency.QuadPart) return false;
    }
    return hr == S_OK;
  };
  // Stays at -1 when a query fails or times out, or when the timestamps turn out disjoint, so a
  // negative value means that there is no measurement.
  frameMilliseconds = -1.0;
  if (!wait(disjoint, &timing, sizeof(timing)) || !wait(frameStart, &start, sizeof(start)) ||
      !wait(frameEnd, &end, sizeof(end))) {
    return;
  }
  timestampFrequency = timing.Frequency;
  if (!timing.Disjoint && timing.Frequency != 0) {
    // 50,000 ticks at 25,000,000 per second give 2 milliseconds.
    frameMilliseconds =
        static_cast<double>(end - start) * 1000.0 / static_cast<double>(timing.Frequency);
  }
}

// Repeats the vertex shader's multiplication and the viewport's mapping on the CPU. The result has
// a meaning only for points in front of the camera, where clipW is positive. In an 800 by 600
// window with yaw 0, (3, 0, 12) has an ndcX of about 0.325 and lands at pixel (529, 300).
POINT FieldProgram::ProjectPoint(float x, float y, float z) const {
  D3DXMATRIX m;
  ViewProjection(&m);
  const float clipX = x * m._11 + y * m._21 + z * m._31 + m._41;
  const float clipY = x * m._12 + y * m._22 + z * m._32 + m._42;
  const float clipW = x * m._14 + y * m._24 + z * m._34 + m._44;
  const float ndcX = clipX / clipW;
  const float ndcY = clipY / clipW;
  POINT point;
  point.x = static_cast<LONG>((ndcX + 1.0f) * 0.5f * static_cast<float>(width));
  // Flipped, because clip space counts upwards and pixel rows count downwards.
  point.y = static_cast<LONG>((1.0f - ndcY) * 0.5f * static_cast<float>(height));
  return point;
}

// Gives the pixel at the centre of quad i, with the placement that MakeBuffers uses.
POINT FieldProgram::Project(int i) const {
  return ProjectPoint((i % Columns - 2) * 3.0f, (1 - i / Columns) * 2.5f, 12.0f);
}

// Red rises and blue falls with the column while green rises with the row, so neighbours differ:
// column 1 of row 1 gets (0.4, 0.6, 0.75).
FieldProgram::Color FieldProgram::InstanceColor(int i) {
  const int column = i % Columns;
  const int row = i / Columns;
  return {0.2f + 0.2f * static_cast<float>(column), 0.3f + 0.3f * static_cast<float>(row),
          0.9f - 0.15f * static_cast<float>(column)};
}

// Computed from the present size, so the overlays keep to their corners after a resize. At 800 by
// 600 the first is (8, 8, 208, 108) and the other (592, 492, 792, 592), with right and bottom
// exclusive.
RECT FieldProgram::OverlayRect(int k) const {
  const LONG w = static_cast<LONG>(width);
  const LONG h = static_cast<LONG>(height);
  RECT rect;
  if (k == 0) {
    rect = {8, 8, 8 + w / 4, 8 + h / 6};
  } else {
    rect = {w - w / 4 - 8, h - h / 6 - 8, w - 8, h - 8};
  }
  return rect;
}

FieldProgram::Color FieldProgram::OverlayColor(int k) {
  return k == 0 ? Color{1, 1, 1} : Color{1, 0, 1};
}

LRESULT CALLBACK FieldProgram::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The null case covers the messages sent before CreateWindowExW has returned the handle that
  // Start stores.
  if (current != nullptr && (current->window == window || current->window == nullptr)) {
    return current->Handle(window, message, wParam, lParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT FieldProgram::Handle(HWND target, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      const UINT newWidth = LOWORD(lParam);
      const UINT newHeight = HIWORD(lParam);
      // Passes over messages from before the swap chain exists, the zero size of a minimised
      // window and a repeat of the present size, so resizes counts only real changes.
      if (swapChain != nullptr && newWidth > 0 && newHeight > 0 &&
          (newWidth != width || newHeight != height)) {
        width = newWidth;
        height = newHeight;
        // The buffers resize only once nothing holds or binds them.
        context->OMSetRenderTargets(0, nullptr, nullptr);
        DropTargets();
        // A count of 0 and the unknown format keep what the swap chain already has.
        resizeResult = swapChain->ResizeBuffers(0, width, height, DXGI_FORMAT_UNKNOWN, 0);
        ++resizes;
        // One result covers both steps: a resize that worked but left no usable targets is also
        // reported as a failure.
        if (SUCCEEDED(resizeResult) && !MakeTargets()) resizeResult = E_FAIL;
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      // Keeps the moves coming while the pointer is outside the window. Its x can then be
      // negative, which GET_X_LPARAM preserves.
      SetCapture(target);
      dragging = true;
      dragX = GET_X_LPARAM(lParam);
      return 0;
    case WM_MOUSEMOVE:
      if (dragging && (wParam & MK_LBUTTON)) {
        const int x = GET_X_LPARAM(lParam);
        yaw += static_cast<float>(x - dragX) * RadiansPerPixel;
        // Moving the reference along makes each message add only its own step, so the steps sum to
        // the whole drag.
        dragX = x;
      }
      return 0;
    case WM_LBUTTONUP:
      dragging = false;
      ReleaseCapture();
      return 0;
    default:
      return DefWindowProcW(target, message, wParam, lParam);
  }
}
