/*
 * Works out which Direct3D 11 the process runs on and answers every quirk question from that. In a
 * Windows build CurrentD3D11 keeps the result of one call to Find, which looks for Wine first and
 * reads the module's product name only under Wine; in other builds the answer is a constant. The
 * quirk functions without a parameter just compare that value. Those that take a device also ask
 * whether llvmpipe does the drawing, from the adapter's description or, for Wine's own d3d11, from
 * a short-lived OpenGL context.
 */
#include "d3d11implementation.h"

#include <cstring>
#include <cwchar>

#ifdef _WIN32
#include <windows.h>
#include <GL/gl.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

bool RunningUnderWine() {
  // Wine's ntdll exports its version; Windows' does not.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The ProductName of the loaded d3d11.dll's version resource, in its first
// language; empty when it has none.
std::wstring D3D11ProductName() {
  HMODULE d3d11 = GetModuleHandleW(L"d3d11.dll");
  // Loads the module when nothing in the process has yet, so the answer doesn't depend on a device
  // having been made first.
  if (!d3d11) d3d11 = LoadLibraryW(L"d3d11.dll");
  if (!d3d11) return {};
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(d3d11, path, MAX_PATH);
  // A return equal to the buffer size means the path was cut short, and a cut path would name the
  // wrong file or none.
  if (length == 0 || length == MAX_PATH) return {};
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  if (size == 0) return {};
  std::vector<unsigned char> info(size);
  if (!GetFileVersionInfoW(path, 0, size, info.data())) return {};
  // One entry of the version resource's translation table; the query below returns a pointer into
  // info, so nothing here is freed on its own.
  struct Translation {
    WORD language, codePage;
  };
  Translation* translation = nullptr;
  UINT translationSize = 0;
  if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &translationSize) ||
      translationSize < sizeof(Translation)) {
    return {};
  }
  wchar_t key[64];
  // The strings are filed under language and code page as eight hex digits: 0x0409 and 0x04b0 give
  // \StringFileInfo\040904b0\ProductName, 36 characters, well within key.
  std::swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\ProductName", translation->language,
                translation->codePage);
  wchar_t* name = nullptr;
  UINT nameLength = 0;
  if (!VerQueryValueW(info.data(), key, reinterpret_cast<void**>(&name), &nameLength) ||
      nameLength == 0) {
    return {};
  }
  // nameLength may count the terminator, and a string that kept it would not equal L"Wine" or
  // L"DXVK" in Find. The copy is also needed because name points into info, which goes on return.
  return std::wstring(name, wcsnlen(name, nameLength));
}

D3D11Implementation Find() {
  if (!RunningUnderWine()) return D3D11Implementation::Windows;
  // Wine replaces d3d11.dll with another by a DLL override; only the
  // module itself says whose it is.
  const std::wstring product = D3D11ProductName();
  if (product == L"Wine") return D3D11Implementation::WineD3D11;
  if (product == L"DXVK") return D3D11Implementation::Dxvk;
  // An empty product name, from any failed step of the lookup, ends here as well.
  return D3D11Implementation::OtherUnderWine;
}

}  // namespace

D3D11Implementation CurrentD3D11() {
  // Initialised on the first call, even with several threads calling, and fixed from then on: a
  // d3d11.dll loaded later doesn't change the answer.
  static const D3D11Implementation implementation = Find();
  return implementation;
}
#else
D3D11Implementation CurrentD3D11() {
  return D3D11Implementation::LinuxPlatform;
}
#endif

const char* D3D11ImplementationName(D3D11Implementation implementation) {
  switch (implementation) {
    case D3D11Implementation::LinuxPlatform:
      return "the Linux platform's";
    case D3D11Implementation::Windows:
      return "Windows'";
    case D3D11Implementation::WineD3D11:
      return "Wine's own (wined3d)";
    case D3D11Implementation::Dxvk:
      return "DXVK's";
    case D3D11Implementation::OtherUnderWine:
      return "another under Wine";
  }
  // Reached only by a value outside the enumeration, as each enumerator has its case above.
  return "unknown";
}

// Like the other plain comparisons below, constantly false outside a Windows build, where
// CurrentD3D11 is LinuxPlatform.
bool WineD3D11MapsD24S8DepthHigh() {
  return CurrentD3D11() == D3D11Implementation::WineD3D11;
}

bool WineD3D11KeepsNoCreationFlags() {
  return CurrentD3D11() == D3D11Implementation::WineD3D11;
}

bool WineD3D11ChecksNoBlendDescriptions() {
  return CurrentD3D11() == D3D11Implementation::WineD3D11;
}

bool WineCompilerRefusesComparisonSampling() {
  // The compiler comes with Wine and not with d3d11, so all three values Find can give under Wine
  // count. A new enumerator for Wine has to be added here and in WineCompilerLacksInstanceId.
  const D3D11Implementation implementation = CurrentD3D11();
  return implementation == D3D11Implementation::WineD3D11 ||
         implementation == D3D11Implementation::Dxvk ||
         implementation == D3D11Implementation::OtherUnderWine;
}

bool DxvkMakesTexturesOfInvalidShapes() {
  return CurrentD3D11() == D3D11Implementation::Dxvk;
}

bool DxvkMakesUntypedViewsOfTypelessTextures() {
  return CurrentD3D11() == D3D11Implementation::Dxvk;
}

bool WineD3D11PredicateHoldsTheCount() {
  return CurrentD3D11() == D3D11Implementation::WineD3D11;
}

bool WineCompilerLacksInstanceId() {
  const D3D11Implementation current = CurrentD3D11();
  return current == D3D11Implementation::WineD3D11 || current == D3D11Implementation::Dxvk ||
         current == D3D11Implementation::OtherUnderWine;
}

bool DxvkMakesViewsBeyondTheirTexture() {
  return CurrentD3D11() == D3D11Implementation::Dxvk;
}

bool DxvkMakesBlendStatesOfAnyFactor() {
  return CurrentD3D11() == D3D11Implementation::Dxvk;
}

bool DxvkKeepsTheBlendFactorWhenGivenNone() {
  return CurrentD3D11() == D3D11Implementation::Dxvk;
}

bool DxvkResizesBuffersThatAreHeld() {
  return CurrentD3D11() == D3D11Implementation::Dxvk;
}

bool DxvkGeneratesMipsOfIntegerFormats() {
  return CurrentD3D11() == D3D11Implementation::Dxvk;
}

bool WineD3D11MakesGeneratedMipsOfIntegerFormats() {
  return CurrentD3D11() == D3D11Implementation::WineD3D11;
}

bool WineD3D11GeneratesNoMipsThroughACubeView() {
  return CurrentD3D11() == D3D11Implementation::WineD3D11;
}

bool WineD3D11GeneratesMipsOfEverySlice() {
  return CurrentD3D11() == D3D11Implementation::WineD3D11;
}

bool DxvkSupportsAFormatOfNothing() {
  return CurrentD3D11() == D3D11Implementation::Dxvk;
}

// Leaves out OtherUnderWine: a d3d11.dll that Find can't name gets false here.
bool WineD3D11AndDxvkCheckNoMultisampledTextures() {
  return CurrentD3D11() == D3D11Implementation::WineD3D11 ||
         CurrentD3D11() == D3D11Implementation::Dxvk;
}

bool DxvkChecksNoSampleQuality() {
  return CurrentD3D11() == D3D11Implementation::Dxvk;
}

bool WineD3D11AndDxvkCheckNoViewSampleCounts() {
  return CurrentD3D11() == D3D11Implementation::WineD3D11 ||
         CurrentD3D11() == D3D11Implementation::Dxvk;
}

bool WineD3D11AndDxvkResolveWhatTheyAreGiven() {
  return CurrentD3D11() == D3D11Implementation::WineD3D11 ||
         CurrentD3D11() == D3D11Implementation::Dxvk;
}

bool WineD3D11AndDxvkDrawNoAliasedLines() {
  return CurrentD3D11() == D3D11Implementation::WineD3D11 ||
         CurrentD3D11() == D3D11Implementation::Dxvk;
}

bool WineD3D11IgnoresInvertedScissorRects() {
  return CurrentD3D11() == D3D11Implementation::WineD3D11;
}

bool WineD3D11IgnoresPredication() {
  return CurrentD3D11() == D3D11Implementation::WineD3D11;
}

// Separate from WineD3D11IgnoresPredication, which is false under DXVK: code that depends on
// predication has to ask both.
bool DxvkIgnoresPredication() {
  return CurrentD3D11() == D3D11Implementation::Dxvk;
}

namespace {

// wcsstr minds case, so both spellings are looked for; a mixed-case one would not match.
bool NamesLlvmpipe(const wchar_t* name) {
  return std::wcsstr(name, L"llvmpipe") != nullptr || std::wcsstr(name, L"LLVMPIPE") != nullptr;
}

#ifdef _WIN32
// The renderer of the OpenGL that Wine's own d3d11 draws with: a context
// of the system's opengl32 on a hidden window.
bool OpenGlIsLlvmpipe() {
  // STATIC is a system class, so none has to be registered, and without WS_VISIBLE the window
  // never shows.
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return false;
  bool llvmpipe = false;
  HDC dc = GetDC(window);
  PIXELFORMATDESCRIPTOR format = {};
  format.nSize = sizeof(format);
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 24;
  const int chosen = dc != nullptr ? ChoosePixelFormat(dc, &format) : 0;
  // The pixel format has to be set before wglCreateContext, which makes a context for the format
  // the DC has.
  if (chosen != 0 && SetPixelFormat(dc, chosen, &format)) {
    HGLRC context = wglCreateContext(dc);
    if (context != nullptr && wglMakeCurrent(dc, context)) {
      // glGetString answers only while a context is current, so the name is read and searched
      // before the context is let go.
      const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
      llvmpipe = renderer != nullptr && std::strstr(renderer, "llvmpipe") != nullptr;
      wglMakeCurrent(nullptr, nullptr);
    }
    if (context != nullptr) wglDeleteContext(context);
  }
  // Every path past the window's creation comes through here, whichever step failed, with llvmpipe
  // still false in that case.
  if (dc != nullptr) ReleaseDC(window, dc);
  DestroyWindow(window);
  return llvmpipe;
}
#endif

// False for a null device and when any query fails, so an unknown adapter counts as not llvmpipe.
bool AdapterIsLlvmpipe(ID3D11Device* device) {
  IDXGIDevice* dxgiDevice = nullptr;
  if (device == nullptr || FAILED(device->QueryInterface(__uuidof(IDXGIDevice),
                                                         reinterpret_cast<void**>(&dxgiDevice)))) {
    return false;
  }
  IDXGIAdapter* adapter = nullptr;
  DXGI_ADAPTER_DESC desc = {};
  const bool described =
      SUCCEEDED(dxgiDevice->GetAdapter(&adapter)) && SUCCEEDED(adapter->GetDesc(&desc));
  // Tests the pointer and not described, because GetAdapter may have given a reference before
  // GetDesc failed.
  if (adapter != nullptr) adapter->Release();
  dxgiDevice->Release();
  return described && NamesLlvmpipe(desc.Description);
}

}  // namespace

bool LlvmpipeDrawsUpwardLinesFromTheirEnd(ID3D11Device* device) {
#ifdef _WIN32
  // Wine's own d3d11 names a made-up card, not the renderer it runs on.
  if (CurrentD3D11() == D3D11Implementation::WineD3D11) {
    // The device isn't looked at in this branch; the OpenGL context is made once and its answer
    // serves every later call.
    static const bool llvmpipe = OpenGlIsLlvmpipe();
    return llvmpipe;
  }
#endif
  return AdapterIsLlvmpipe(device);
}

bool LlvmpipeMayLightTheStartOfUpwardLines(ID3D11Device* device) {
  // DXVK is ruled out first, so its adapter isn't queried; the other implementations get the
  // answer of the function above.
  return CurrentD3D11() != D3D11Implementation::Dxvk &&
         LlvmpipeDrawsUpwardLinesFromTheirEnd(device);
}

bool DxvkDrawsLeftwardLinesFromTheirEnd(ID3D11Device* device) {
  // The comparison comes first here and in the next two functions, so the adapter is queried only
  // under DXVK.
  return CurrentD3D11() == D3D11Implementation::Dxvk && AdapterIsLlvmpipe(device);
}

bool DxvkDoublesDepthBiasOnLlvmpipe(ID3D11Device* device) {
  return CurrentD3D11() == D3D11Implementation::Dxvk && AdapterIsLlvmpipe(device);
}

bool DxvkSometimesCountsNoSamples(ID3D11Device* device) {
  return CurrentD3D11() == D3D11Implementation::Dxvk && AdapterIsLlvmpipe(device);
}

bool WineD3D11ReportsNoMultisampleSupport() {
  return CurrentD3D11() == D3D11Implementation::WineD3D11;
}

bool WineD3D11ResolvesOneSliceOfAnArray() {
  return CurrentD3D11() == D3D11Implementation::WineD3D11;
}
