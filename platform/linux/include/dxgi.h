/*
 * Declares COM-style interfaces and the plain structures they exchange; apart from defaulted
 * destructors, no method here has a body. A caller starts at CreateDXGIFactory or
 * CreateDXGIFactory1, enumerates adapters from the factory and outputs from an adapter, and hands
 * a device and a filled DXGI_SWAP_CHAIN_DESC to CreateSwapChain. Frames then go through the swap
 * chain's GetBuffer and Present. GetParent leads back up the same tree, and IDXGIDevice joins it
 * from the device's side. The order of virtual methods fixes their slots in the virtual table, so
 * callers and implementations must be built from the same order.
 */
#pragma once

// The DXGI subset the system uses, declared for Linux: the factory, its
// adapters and their outputs, swap chains and the device's DXGI side, with the
// SDK's names, values, structure layouts, interface identifiers and method
// order. Methods outside the subset are declared and answer E_NOTIMPL.

#include "windows.h"
#include "dxgitype.h"

typedef UINT DXGI_USAGE;
// The CPU access choices are numbers, not flags, and share the low four bits of a usage value:
// usage & DXGI_CPU_ACCESS_FIELD takes them out. The usage flags begin at 0x10, so the two never
// overlap.
#define DXGI_CPU_ACCESS_NONE 0
#define DXGI_CPU_ACCESS_DYNAMIC 1
#define DXGI_CPU_ACCESS_READ_WRITE 2
#define DXGI_CPU_ACCESS_SCRATCH 3
#define DXGI_CPU_ACCESS_FIELD 15
// Single bits, to be combined with |: a buffer both drawn to and sampled has 0x20 | 0x10 = 0x30.
#define DXGI_USAGE_SHADER_INPUT 0x00000010u
#define DXGI_USAGE_RENDER_TARGET_OUTPUT 0x00000020u
#define DXGI_USAGE_BACK_BUFFER 0x00000040u
#define DXGI_USAGE_SHARED 0x00000080u
#define DXGI_USAGE_READ_ONLY 0x00000100u
#define DXGI_USAGE_DISCARD_ON_PRESENT 0x00000200u
#define DXGI_USAGE_UNORDERED_ACCESS 0x00000400u

#define DXGI_MWA_NO_WINDOW_CHANGES (1 << 0)
#define DXGI_MWA_NO_ALT_ENTER (1 << 1)
#define DXGI_MWA_NO_PRINT_SCREEN (1 << 2)
// The mask of the three flags above: 1 | 2 | 4 = 7.
#define DXGI_MWA_VALID 0x7

#define DXGI_ENUM_MODES_INTERLACED 1u
#define DXGI_ENUM_MODES_SCALING 2u

// Bits for the flags argument of Present. DXGI_PRESENT_TEST asks for the status only and shows no
// frame.
#define DXGI_PRESENT_TEST 0x00000001u
#define DXGI_PRESENT_DO_NOT_SEQUENCE 0x00000002u
#define DXGI_PRESENT_RESTART 0x00000004u

// The ceiling for BufferCount in a swap chain description.
#define DXGI_MAX_SWAP_CHAIN_BUFFERS 16

// The numbers have a gap at 2, so the enumerators can't serve as indexes into a packed table. In
// DXGI the two flip effects need at least two buffers and no multisampling.
typedef enum DXGI_SWAP_EFFECT {
  DXGI_SWAP_EFFECT_DISCARD = 0,
  DXGI_SWAP_EFFECT_SEQUENTIAL = 1,
  DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL = 3,
  DXGI_SWAP_EFFECT_FLIP_DISCARD = 4,
} DXGI_SWAP_EFFECT;

// Each value is one bit. The fields and parameters that take them are UINT, so combined flags such
// as 2 | 2048 = 2050 pass without a cast back to the enum.
typedef enum DXGI_SWAP_CHAIN_FLAG {
  DXGI_SWAP_CHAIN_FLAG_NONPREROTATED = 1,
  DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH = 2,
  DXGI_SWAP_CHAIN_FLAG_GDI_COMPATIBLE = 4,
  DXGI_SWAP_CHAIN_FLAG_RESTRICTED_CONTENT = 8,
  DXGI_SWAP_CHAIN_FLAG_RESTRICT_SHARED_RESOURCE_DRIVER = 16,
  DXGI_SWAP_CHAIN_FLAG_DISPLAY_ONLY = 32,
  DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT = 64,
  DXGI_SWAP_CHAIN_FLAG_FOREGROUND_LAYER = 128,
  DXGI_SWAP_CHAIN_FLAG_FULLSCREEN_VIDEO = 256,
  DXGI_SWAP_CHAIN_FLAG_YUV_VIDEO = 512,
  DXGI_SWAP_CHAIN_FLAG_HW_PROTECTED = 1024,
  DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING = 2048,
} DXGI_SWAP_CHAIN_FLAG;

// Counts from 1, so a zeroed status array holds no valid residency until QueryResourceResidency
// has filled it.
typedef enum DXGI_RESIDENCY {
  DXGI_RESIDENCY_FULLY_RESIDENT = 1,
  DXGI_RESIDENCY_RESIDENT_IN_SHARED_MEMORY = 2,
  DXGI_RESIDENCY_EVICTED_TO_DISK = 3,
} DXGI_RESIDENCY;

typedef struct DXGI_ADAPTER_DESC {
  // WCHAR is wchar_t, 32 bits wide on Linux, so these 128 characters take 512 bytes. Size copies
  // by characters or by sizeof, not by two bytes each.
  WCHAR Description[128];
  UINT VendorId;
  UINT DeviceId;
  UINT SubSysId;
  UINT Revision;
  SIZE_T DedicatedVideoMemory;
  SIZE_T DedicatedSystemMemory;
  SIZE_T SharedSystemMemory;
  LUID AdapterLuid;
} DXGI_ADAPTER_DESC;

typedef enum DXGI_ADAPTER_FLAG {
  DXGI_ADAPTER_FLAG_NONE = 0,
  DXGI_ADAPTER_FLAG_REMOTE = 1,
  DXGI_ADAPTER_FLAG_SOFTWARE = 2,
} DXGI_ADAPTER_FLAG;

// Repeats the members of DXGI_ADAPTER_DESC in the same order and appends Flags, but the two are
// unrelated types: GetDesc fills one and GetDesc1 the other.
typedef struct DXGI_ADAPTER_DESC1 {
  WCHAR Description[128];
  UINT VendorId;
  UINT DeviceId;
  UINT SubSysId;
  UINT Revision;
  SIZE_T DedicatedVideoMemory;
  SIZE_T DedicatedSystemMemory;
  SIZE_T SharedSystemMemory;
  LUID AdapterLuid;
  // Bits of DXGI_ADAPTER_FLAG; test with &, as in Flags & DXGI_ADAPTER_FLAG_SOFTWARE.
  UINT Flags;
} DXGI_ADAPTER_DESC1;

typedef struct DXGI_OUTPUT_DESC {
  WCHAR DeviceName[32];
  // Position on the whole desktop, not only a size: a second screen to the right of a 1920-wide
  // one may run from left 1920 to right 3840, and its width is right - left = 1920.
  RECT DesktopCoordinates;
  BOOL AttachedToDesktop;
  DXGI_MODE_ROTATION Rotation;
  HMONITOR Monitor;
} DXGI_OUTPUT_DESC;

typedef struct DXGI_SWAP_CHAIN_DESC {
  DXGI_MODE_DESC BufferDesc;
  // Count 1 with Quality 0 means no multisampling; a zeroed description has Count 0, so this
  // member has to be set.
  DXGI_SAMPLE_DESC SampleDesc;
  DXGI_USAGE BufferUsage;
  UINT BufferCount;
  HWND OutputWindow;
  BOOL Windowed;
  DXGI_SWAP_EFFECT SwapEffect;
  UINT Flags;
} DXGI_SWAP_CHAIN_DESC;

typedef struct DXGI_FRAME_STATISTICS {
  UINT PresentCount;
  UINT PresentRefreshCount;
  UINT SyncRefreshCount;
  // In ticks of QueryPerformanceCounter, so it compares directly with times taken from that clock.
  LARGE_INTEGER SyncQPCTime;
  LARGE_INTEGER SyncGPUTime;
} DXGI_FRAME_STATISTICS;

// Only passed by pointer to methods outside the subset.
struct DXGI_GAMMA_CONTROL_CAPABILITIES;
struct DXGI_GAMMA_CONTROL;
struct DXGI_SURFACE_DESC;
struct DXGI_SHARED_RESOURCE;
struct IDXGISurface;

// Each use declares the interface's name and ties its IID to it, which lets the structures below
// mention one another before they are defined and makes __uuidof work. The macro opens namespace
// win32, so it has to stand at global scope, and a second use for the same interface in one
// translation unit is a redefinition.
ENGINE_DECLARE_UUID(IDXGIObject, 0xaec22fb8, 0x76f3, 0x4639, 0x9b, 0xe0, 0x28, 0xeb, 0x43, 0xa6,
                    0x7a, 0x2e)
ENGINE_DECLARE_UUID(IDXGIDeviceSubObject, 0x3d3e0379, 0xf9de, 0x4d58, 0xbb, 0x6c, 0x18, 0xd6, 0x29,
                    0x92, 0xf1, 0xa6)
ENGINE_DECLARE_UUID(IDXGIFactory, 0x7b7166ec, 0x21c7, 0x44ae, 0xb2, 0x1a, 0xc9, 0xae, 0x32, 0x1a,
                    0xe3, 0x69)
ENGINE_DECLARE_UUID(IDXGIAdapter, 0x2411e7e1, 0x12ac, 0x4ccf, 0xbd, 0x14, 0x97, 0x98, 0xe8, 0x53,
                    0x4d, 0xc0)
ENGINE_DECLARE_UUID(IDXGIOutput, 0xae02eedb, 0xc735, 0x4690, 0x8d, 0x52, 0x5a, 0x8d, 0xc2, 0x02,
                    0x13, 0xaa)
ENGINE_DECLARE_UUID(IDXGISwapChain, 0x310d36a0, 0xd2e7, 0x4c0a, 0xaa, 0x04, 0x6a, 0x9d, 0x23, 0xb8,
                    0x88, 0x6a)
ENGINE_DECLARE_UUID(IDXGIFactory1, 0x770aae78, 0xf26f, 0x4dba, 0xa8, 0x29, 0x25, 0x3c, 0x83, 0xd1,
                    0xb3, 0x87)
ENGINE_DECLARE_UUID(IDXGIAdapter1, 0x29038f61, 0x3839, 0x4626, 0x91, 0xfd, 0x08, 0x68, 0x79, 0x01,
                    0x1a, 0x05)
// The later factories and adapters are named only: their objects do not
// exist here, and QueryInterface for them answers E_NOINTERFACE.
ENGINE_DECLARE_UUID(IDXGIFactory2, 0x50c83a1c, 0xe072, 0x4c48, 0x87, 0xb0, 0x36, 0x30, 0xfa, 0x36,
                    0xa6, 0xd0)
ENGINE_DECLARE_UUID(IDXGIFactory3, 0x25483823, 0xcd46, 0x4c7d, 0x86, 0xca, 0x47, 0xaa, 0x95, 0xb8,
                    0x37, 0xbd)
ENGINE_DECLARE_UUID(IDXGIFactory4, 0x1bc6ea02, 0xef36, 0x464f, 0xbf, 0x0c, 0x21, 0xca, 0x39, 0xe5,
                    0x16, 0x8a)
ENGINE_DECLARE_UUID(IDXGIFactory5, 0x7632e1f5, 0xee65, 0x4dca, 0x87, 0xfd, 0x84, 0xcd, 0x75, 0xf8,
                    0x83, 0x8d)
ENGINE_DECLARE_UUID(IDXGIFactory6, 0xc1b6694f, 0xff09, 0x44a9, 0xb0, 0x3c, 0x77, 0x90, 0x0a, 0x0a,
                    0x1d, 0x17)
ENGINE_DECLARE_UUID(IDXGIAdapter2, 0x0aa1ae0a, 0xfa0e, 0x4b84, 0x86, 0x44, 0xe0, 0x5f, 0xf8, 0xe5,
                    0xac, 0xb5)
ENGINE_DECLARE_UUID(IDXGIAdapter3, 0x645967a4, 0x1392, 0x4310, 0xa7, 0x98, 0x80, 0x53, 0xce, 0x3e,
                    0x93, 0xfd)
ENGINE_DECLARE_UUID(IDXGIDevice, 0x54ec77fa, 0x1377, 0x44e6, 0x8c, 0x32, 0x88, 0xfd, 0x5f, 0x44,
                    0xc8, 0x4c)

struct IDXGIObject : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID name, UINT dataSize,
                                                   const void* data) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID name,
                                                            const IUnknown* unknown) = 0;
  // In the SDK's contract dataSize goes both ways: the room at data on entry, the size of the
  // stored data on return.
  virtual HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID name, UINT* dataSize, void* data) = 0;
  // Climbs one level: from an output to its adapter, from an adapter or a swap chain to its
  // factory. By COM's rule the returned pointer carries a reference that the caller releases.
  virtual HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** parent) = 0;

protected:
  // Protected and not virtual: delete on an interface pointer doesn't compile, and the destructor
  // adds no entry to the virtual table. Making it virtual would shift the slots of the derived
  // interfaces.
  ~IDXGIObject() = default;
};

struct IDXGIDeviceSubObject : IDXGIObject {
  virtual HRESULT STDMETHODCALLTYPE GetDevice(REFIID riid, void** device) = 0;

protected:
  ~IDXGIDeviceSubObject() = default;
};

struct IDXGIOutput : IDXGIObject {
  virtual HRESULT STDMETHODCALLTYPE GetDesc(DXGI_OUTPUT_DESC* desc) = 0;
  // DXGI callers use this twice: first with desc null to learn the count in numModes, then with an
  // array of that many entries. flags takes the DXGI_ENUM_MODES bits.
  virtual HRESULT STDMETHODCALLTYPE GetDisplayModeList(DXGI_FORMAT format, UINT flags,
                                                       UINT* numModes, DXGI_MODE_DESC* desc) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindClosestMatchingMode(const DXGI_MODE_DESC* modeToMatch,
                                                            DXGI_MODE_DESC* closestMatch,
                                                            IUnknown* concernedDevice) = 0;
  virtual HRESULT STDMETHODCALLTYPE WaitForVBlank() = 0;
  virtual HRESULT STDMETHODCALLTYPE TakeOwnership(IUnknown* device, BOOL exclusive) = 0;
  // Returns nothing, so unlike its neighbours it can't tell the caller that it is not implemented.
  virtual void STDMETHODCALLTYPE ReleaseOwnership() = 0;
  virtual HRESULT STDMETHODCALLTYPE
  GetGammaControlCapabilities(DXGI_GAMMA_CONTROL_CAPABILITIES* gammaCaps) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetGammaControl(const DXGI_GAMMA_CONTROL* array) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGammaControl(DXGI_GAMMA_CONTROL* array) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDisplaySurface(IDXGISurface* scanoutSurface) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDisplaySurfaceData(IDXGISurface* destination) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS* stats) = 0;

protected:
  ~IDXGIOutput() = default;
};

struct IDXGIAdapter : IDXGIObject {
  // Indexes start at 0; callers count up until the call fails and release each output they
  // receive.
  virtual HRESULT STDMETHODCALLTYPE EnumOutputs(UINT output, IDXGIOutput** outputOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDesc(DXGI_ADAPTER_DESC* desc) = 0;
  virtual HRESULT STDMETHODCALLTYPE CheckInterfaceSupport(REFGUID interfaceName,
                                                          LARGE_INTEGER* umdVersion) = 0;

protected:
  ~IDXGIAdapter() = default;
};

// Single inheritance appends GetDesc1 after the inherited slots, so an IDXGIAdapter1 pointer
// passes wherever an IDXGIAdapter is expected.
struct IDXGIAdapter1 : IDXGIAdapter {
  virtual HRESULT STDMETHODCALLTYPE GetDesc1(DXGI_ADAPTER_DESC1* desc) = 0;

protected:
  ~IDXGIAdapter1() = default;
};

struct IDXGISwapChain : IDXGIDeviceSubObject {
  // syncInterval 0 shows the frame without waiting; n waits for n vertical blanks, so 2 on a 60 Hz
  // screen gives at most 30 frames a second.
  virtual HRESULT STDMETHODCALLTYPE Present(UINT syncInterval, UINT flags) = 0;
  // The buffer comes back with a reference of its own. Release it, and views made from it, before
  // ResizeBuffers, which in DXGI fails while such references are held.
  virtual HRESULT STDMETHODCALLTYPE GetBuffer(UINT buffer, REFIID riid, void** surface) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFullscreenState(BOOL fullscreen, IDXGIOutput* target) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDesc(DXGI_SWAP_CHAIN_DESC* desc) = 0;
  // In DXGI's contract zero keeps the buffer count, zero width or height takes the window's client
  // size, and DXGI_FORMAT_UNKNOWN keeps the format.
  virtual HRESULT STDMETHODCALLTYPE ResizeBuffers(UINT bufferCount, UINT width, UINT height,
                                                  DXGI_FORMAT newFormat, UINT swapChainFlags) = 0;
  // Concerns the window or display mode, not the buffers; those follow through ResizeBuffers,
  // usually on WM_SIZE.
  virtual HRESULT STDMETHODCALLTYPE ResizeTarget(const DXGI_MODE_DESC* newTargetParameters) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetContainingOutput(IDXGIOutput** output) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS* stats) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLastPresentCount(UINT* lastPresentCount) = 0;

protected:
  ~IDXGISwapChain() = default;
};

struct IDXGIFactory : IDXGIObject {
  virtual HRESULT STDMETHODCALLTYPE EnumAdapters(UINT adapter, IDXGIAdapter** adapterOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE MakeWindowAssociation(HWND window, UINT flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetWindowAssociation(HWND* window) = 0;
  // device is an IUnknown, so no Direct3D type is needed here. desc is not const: the callee is
  // allowed to write to it.
  virtual HRESULT STDMETHODCALLTYPE CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc,
                                                    IDXGISwapChain** swapChain) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateSoftwareAdapter(HMODULE module,
                                                          IDXGIAdapter** adapter) = 0;

protected:
  ~IDXGIFactory() = default;
};

struct IDXGIFactory1 : IDXGIFactory {
  // Leads to GetDesc1 and its Flags, which the adapters of EnumAdapters reach only through
  // QueryInterface.
  virtual HRESULT STDMETHODCALLTYPE EnumAdapters1(UINT adapter, IDXGIAdapter1** adapterOut) = 0;
  // FALSE once the system's adapters have changed since the factory was made.
  virtual BOOL STDMETHODCALLTYPE IsCurrent() = 0;

protected:
  ~IDXGIFactory1() = default;
};

// The DXGI face of a Direct3D device, reached by QueryInterface on it. GetAdapter followed by
// GetParent finds the factory that belongs to the device.
struct IDXGIDevice : IDXGIObject {
  virtual HRESULT STDMETHODCALLTYPE GetAdapter(IDXGIAdapter** adapter) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateSurface(const DXGI_SURFACE_DESC* desc, UINT numSurfaces,
                                                  DXGI_USAGE usage,
                                                  const DXGI_SHARED_RESOURCE* sharedResource,
                                                  IDXGISurface** surface) = 0;
  // resources and residencyStatus run in parallel: both need numResources entries, and status i
  // belongs to resource i.
  virtual HRESULT STDMETHODCALLTYPE QueryResourceResidency(IUnknown* const* resources,
                                                           DXGI_RESIDENCY* residencyStatus,
                                                           UINT numResources) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetGPUThreadPriority(INT priority) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGPUThreadPriority(INT* priority) = 0;

protected:
  ~IDXGIDevice() = default;
};

// riid must name the type that factory really points to, since void** hides a mismatch from the
// compiler; pass __uuidof of the same interface.
HRESULT WINAPI CreateDXGIFactory(REFIID riid, void** factory);
HRESULT WINAPI CreateDXGIFactory1(REFIID riid, void** factory);
