/*
 * Plain description structures go into the device, which turns them into reference-counted
 * objects, and the context binds those objects and issues the draws that use them.
 * D3D11CreateDevice hands out the device together with its immediate context, so it comes before
 * the rest. What is bound on the context stays bound until it is replaced or ClearState is called,
 * so a draw depends on the calls that came before it. Shaders, buffers, views and states share the
 * base ID3D11DeviceChild, and their lifetime runs through IUnknown's AddRef and Release, not
 * through delete.
 */
#pragma once

// The Direct3D 11 subset the system uses, declared for Linux: the device, the
// immediate context and the objects they make, with the SDK's names, values,
// structure layouts and interface identifiers. Methods that return an HRESULT
// but lie outside the subset are declared and answer E_NOTIMPL.

#include "windows.h"
#include "d3dcommon.h"
#include "dxgi.h"

// Callers hand this number to D3D11CreateDevice as sdkVersion, which lets the library refuse a
// program built against a different interface.
#define D3D11_SDK_VERSION 7

// As AlignedByteOffset it places an element directly after the one before it in the same slot. For
// ColorVertex the colour then lands at byte 12, after the three floats of the position.
#define D3D11_APPEND_ALIGNED_ELEMENT 0xffffffff
// The slot counts are exclusive bounds on startSlot plus the number of objects bound, so vertex
// buffers may use slots 0 to 31.
#define D3D11_IA_VERTEX_INPUT_RESOURCE_SLOT_COUNT 32
#define D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT 14
// An element is one four-float register of 16 bytes, so a shader sees at most 4096 * 16 = 65536
// bytes of one constant buffer.
#define D3D11_REQ_CONSTANT_BUFFER_ELEMENT_COUNT 4096
// Must agree with the length of the RenderTarget array in D3D11_BLEND_DESC, which holds one entry
// per target.
#define D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT 8
#define D3D11_VIEWPORT_AND_SCISSORRECT_OBJECT_COUNT_PER_PIPELINE 16
// A texture of this width has a full mip chain of 15 levels, since 16384 is 2 to the power 14 and
// the 1-texel level counts too.
#define D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION 16384
#define D3D11_REQ_TEXTURE2D_ARRAY_AXIS_DIMENSION 2048
// All eight bits set, which is as much as the UINT8 mask fields hold, so the whole stencil value
// takes part in tests and writes.
#define D3D11_DEFAULT_STENCIL_READ_MASK 0xff
#define D3D11_DEFAULT_STENCIL_WRITE_MASK 0xff
// With these three bias defaults nothing is added to a fragment's depth.
#define D3D11_DEFAULT_DEPTH_BIAS 0
#define D3D11_DEFAULT_DEPTH_BIAS_CLAMP 0.0f
#define D3D11_DEFAULT_SLOPE_SCALED_DEPTH_BIAS 0.0f
// The usual viewport depth range. It matches a projection that maps the near plane to 0 and the
// far plane to 1.
#define D3D11_MIN_DEPTH 0.0f
#define D3D11_MAX_DEPTH 1.0f
#define D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT 128
#define D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT 16
// One bit per sample, so 32 bits cover the largest sample count below. OMSetBlendState takes this
// value to leave all samples enabled; a mask of 0 would suppress the drawing.
#define D3D11_DEFAULT_SAMPLE_MASK 0xffffffff
#define D3D11_MAX_MULTISAMPLE_SAMPLE_COUNT 32
// These two go into the Quality field of a sample description in place of an ordinary level. They
// sit at the top of the UINT range so that they cannot be confused with levels counted up from 0.
#define D3D11_STANDARD_MULTISAMPLE_PATTERN 0xffffffff
#define D3D11_CENTER_MULTISAMPLE_PATTERN 0xfffffffe
#define D3D11_MAX_MAXANISOTROPY 16
// The largest finite float. Used as a sampler's MaxLOD it leaves the choice of small mip levels
// unlimited.
#define D3D11_FLOAT32_MAX 3.402823466e+38f

// Aliases of the version-neutral enumerations, so a value of either spelling can be passed without
// a cast.
typedef D3D_PRIMITIVE_TOPOLOGY D3D11_PRIMITIVE_TOPOLOGY;
typedef D3D_SRV_DIMENSION D3D11_SRV_DIMENSION;

// Single bits to be combined with | into the flags argument of D3D11CreateDevice. The sequence
// skips 0x10.
typedef enum D3D11_CREATE_DEVICE_FLAG {
  // A promise by the caller that the device is used from one thread at a time; the library may
  // then leave out its locking.
  D3D11_CREATE_DEVICE_SINGLETHREADED = 0x1,
  D3D11_CREATE_DEVICE_DEBUG = 0x2,
  D3D11_CREATE_DEVICE_SWITCH_TO_REF = 0x4,
  D3D11_CREATE_DEVICE_PREVENT_INTERNAL_THREADING_OPTIMIZATIONS = 0x8,
  D3D11_CREATE_DEVICE_BGRA_SUPPORT = 0x20,
} D3D11_CREATE_DEVICE_FLAG;

// Decides who may read and write the resource, and with that which update path works:
// UpdateSubresource for DEFAULT, Map for DYNAMIC and STAGING, neither for IMMUTABLE.
typedef enum D3D11_USAGE {
  D3D11_USAGE_DEFAULT = 0,
  // Contents are fixed at creation, so the create call needs initial data.
  D3D11_USAGE_IMMUTABLE = 1,
  D3D11_USAGE_DYNAMIC = 2,
  // For copying to and from the CPU; such a resource cannot be bound to the pipeline and takes no
  // bind flags.
  D3D11_USAGE_STAGING = 3,
} D3D11_USAGE;

// A resource can be bound only in the roles named at its creation. Roles combine with |, for
// example 0x20 | 0x8 = 0x28 for a texture that is rendered to and then sampled.
typedef enum D3D11_BIND_FLAG {
  D3D11_BIND_VERTEX_BUFFER = 0x1,
  D3D11_BIND_INDEX_BUFFER = 0x2,
  // Stands alone: a constant buffer cannot carry a second bind flag.
  D3D11_BIND_CONSTANT_BUFFER = 0x4,
  D3D11_BIND_SHADER_RESOURCE = 0x8,
  D3D11_BIND_STREAM_OUTPUT = 0x10,
  D3D11_BIND_RENDER_TARGET = 0x20,
  D3D11_BIND_DEPTH_STENCIL = 0x40,
  D3D11_BIND_UNORDERED_ACCESS = 0x80,
} D3D11_BIND_FLAG;

// Has to agree with the usage: DYNAMIC allows only WRITE, STAGING allows either or both, and
// DEFAULT and IMMUTABLE resources use 0.
typedef enum D3D11_CPU_ACCESS_FLAG {
  D3D11_CPU_ACCESS_WRITE = 0x10000,
  D3D11_CPU_ACCESS_READ = 0x20000,
} D3D11_CPU_ACCESS_FLAG;

typedef enum D3D11_RESOURCE_MISC_FLAG {
  // Needed before GenerateMips works on a texture, which must also be bindable as render target
  // and as shader resource because the levels are produced by drawing.
  D3D11_RESOURCE_MISC_GENERATE_MIPS = 0x1,
  D3D11_RESOURCE_MISC_SHARED = 0x2,
  D3D11_RESOURCE_MISC_TEXTURECUBE = 0x4,
  D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS = 0x10,
  D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS = 0x20,
  D3D11_RESOURCE_MISC_BUFFER_STRUCTURED = 0x40,
  D3D11_RESOURCE_MISC_RESOURCE_CLAMP = 0x80,
  D3D11_RESOURCE_MISC_SHARED_KEYEDMUTEX = 0x100,
  D3D11_RESOURCE_MISC_GDI_COMPATIBLE = 0x200,
} D3D11_RESOURCE_MISC_FLAG;

// A choice of one value, not a set of bits: 3 happens to equal READ | WRITE, but 4 and 5 are modes
// of their own.
typedef enum D3D11_MAP {
  D3D11_MAP_READ = 1,
  D3D11_MAP_WRITE = 2,
  D3D11_MAP_READ_WRITE = 3,
  // The previous contents are lost, so the caller must rewrite everything the next draws will
  // read. In return the call need not wait for the GPU to finish with the old data.
  D3D11_MAP_WRITE_DISCARD = 4,
  // The caller promises not to touch parts that earlier draws may still be reading; the contents
  // stay. Suits appending to a buffer that was started with WRITE_DISCARD.
  D3D11_MAP_WRITE_NO_OVERWRITE = 5,
} D3D11_MAP;

typedef enum D3D11_MAP_FLAG {
  // Makes Map fail with DXGI_ERROR_WAS_STILL_DRAWING instead of blocking while the GPU uses the
  // resource.
  D3D11_MAP_FLAG_DO_NOT_WAIT = 0x100000,
} D3D11_MAP_FLAG;

// Selects which half of a depth-stencil view is cleared; 0x1 | 0x2 clears both and leaving one out
// keeps its contents.
typedef enum D3D11_CLEAR_FLAG {
  D3D11_CLEAR_DEPTH = 0x1,
  D3D11_CLEAR_STENCIL = 0x2,
} D3D11_CLEAR_FLAG;

typedef enum D3D11_RESOURCE_DIMENSION {
  D3D11_RESOURCE_DIMENSION_UNKNOWN = 0,
  D3D11_RESOURCE_DIMENSION_BUFFER = 1,
  D3D11_RESOURCE_DIMENSION_TEXTURE1D = 2,
  D3D11_RESOURCE_DIMENSION_TEXTURE2D = 3,
  D3D11_RESOURCE_DIMENSION_TEXTURE3D = 4,
} D3D11_RESOURCE_DIMENSION;

typedef enum D3D11_DEVICE_CONTEXT_TYPE {
  D3D11_DEVICE_CONTEXT_IMMEDIATE = 0,
  D3D11_DEVICE_CONTEXT_DEFERRED = 1,
} D3D11_DEVICE_CONTEXT_TYPE;

// The new value stands on the left and the stored one on the right, so LESS lets a fragment
// through when it is nearer than what was drawn. Numbering starts at 1, which means a zero-filled
// description holds no valid function.
typedef enum D3D11_COMPARISON_FUNC {
  D3D11_COMPARISON_NEVER = 1,
  D3D11_COMPARISON_LESS = 2,
  D3D11_COMPARISON_EQUAL = 3,
  D3D11_COMPARISON_LESS_EQUAL = 4,
  D3D11_COMPARISON_GREATER = 5,
  D3D11_COMPARISON_NOT_EQUAL = 6,
  D3D11_COMPARISON_GREATER_EQUAL = 7,
  D3D11_COMPARISON_ALWAYS = 8,
} D3D11_COMPARISON_FUNC;

// Controls writing only: with ZERO the depth test still runs but leaves the buffer as it was.
typedef enum D3D11_DEPTH_WRITE_MASK {
  D3D11_DEPTH_WRITE_MASK_ZERO = 0,
  D3D11_DEPTH_WRITE_MASK_ALL = 1,
} D3D11_DEPTH_WRITE_MASK;

// The SAT forms stop at the ends of the 8-bit range while the plain ones wrap: 255 incremented
// stays 255 with INCR_SAT and becomes 0 with INCR.
typedef enum D3D11_STENCIL_OP {
  D3D11_STENCIL_OP_KEEP = 1,
  D3D11_STENCIL_OP_ZERO = 2,
  D3D11_STENCIL_OP_REPLACE = 3,
  D3D11_STENCIL_OP_INCR_SAT = 4,
  D3D11_STENCIL_OP_DECR_SAT = 5,
  D3D11_STENCIL_OP_INVERT = 6,
  D3D11_STENCIL_OP_INCR = 7,
  D3D11_STENCIL_OP_DECR = 8,
} D3D11_STENCIL_OP;

typedef enum D3D11_FILL_MODE {
  D3D11_FILL_WIREFRAME = 2,
  D3D11_FILL_SOLID = 3,
} D3D11_FILL_MODE;

// Which side counts as the front depends on FrontCounterClockwise in the rasterizer description.
// With FALSE there, triangles wound clockwise towards the viewer are front faces and CULL_BACK
// keeps them; the boxes in BoxIndices rely on that winding.
typedef enum D3D11_CULL_MODE {
  D3D11_CULL_NONE = 1,
  D3D11_CULL_FRONT = 2,
  D3D11_CULL_BACK = 3,
} D3D11_CULL_MODE;

typedef enum D3D11_INPUT_CLASSIFICATION {
  D3D11_INPUT_PER_VERTEX_DATA = 0,
  D3D11_INPUT_PER_INSTANCE_DATA = 1,
} D3D11_INPUT_CLASSIFICATION;

// Tells which union member of D3D11_RENDER_TARGET_VIEW_DESC is in use.
typedef enum D3D11_RTV_DIMENSION {
  D3D11_RTV_DIMENSION_UNKNOWN = 0,
  D3D11_RTV_DIMENSION_BUFFER = 1,
  D3D11_RTV_DIMENSION_TEXTURE1D = 2,
  D3D11_RTV_DIMENSION_TEXTURE1DARRAY = 3,
  D3D11_RTV_DIMENSION_TEXTURE2D = 4,
  D3D11_RTV_DIMENSION_TEXTURE2DARRAY = 5,
  D3D11_RTV_DIMENSION_TEXTURE2DMS = 6,
  D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY = 7,
  D3D11_RTV_DIMENSION_TEXTURE3D = 8,
} D3D11_RTV_DIMENSION;

// Numbered apart from the render target dimensions, since buffers have no place here: TEXTURE2D is
// 3 in this list and 4 in that one, so the two must not be mixed.
typedef enum D3D11_DSV_DIMENSION {
  D3D11_DSV_DIMENSION_UNKNOWN = 0,
  D3D11_DSV_DIMENSION_TEXTURE1D = 1,
  D3D11_DSV_DIMENSION_TEXTURE1DARRAY = 2,
  D3D11_DSV_DIMENSION_TEXTURE2D = 3,
  D3D11_DSV_DIMENSION_TEXTURE2DARRAY = 4,
  D3D11_DSV_DIMENSION_TEXTURE2DMS = 5,
  D3D11_DSV_DIMENSION_TEXTURE2DMSARRAY = 6,
} D3D11_DSV_DIMENSION;

// With the matching flag set, the depth or stencil part can be tested against and read by a shader
// at the same time, as nothing writes to it through this view.
typedef enum D3D11_DSV_FLAG {
  D3D11_DSV_READ_ONLY_DEPTH = 0x1,
  D3D11_DSV_READ_ONLY_STENCIL = 0x2,
} D3D11_DSV_FLAG;

// The values are built from bits: 0x1 for linear between mips, 0x4 for linear magnification, 0x10
// for linear minification, 0x40 for anisotropic and 0x80 for comparison. MIN_MAG_MIP_LINEAR is
// 0x10 + 0x4 + 0x1 = 0x15, and COMPARISON_ANISOTROPIC is 0x80 + 0x55 = 0xd5.
typedef enum D3D11_FILTER {
  D3D11_FILTER_MIN_MAG_MIP_POINT = 0,
  D3D11_FILTER_MIN_MAG_POINT_MIP_LINEAR = 0x1,
  D3D11_FILTER_MIN_POINT_MAG_LINEAR_MIP_POINT = 0x4,
  D3D11_FILTER_MIN_POINT_MAG_MIP_LINEAR = 0x5,
  D3D11_FILTER_MIN_LINEAR_MAG_MIP_POINT = 0x10,
  D3D11_FILTER_MIN_LINEAR_MAG_POINT_MIP_LINEAR = 0x11,
  D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT = 0x14,
  D3D11_FILTER_MIN_MAG_MIP_LINEAR = 0x15,
  D3D11_FILTER_ANISOTROPIC = 0x55,
  D3D11_FILTER_COMPARISON_MIN_MAG_MIP_POINT = 0x80,
  D3D11_FILTER_COMPARISON_MIN_MAG_POINT_MIP_LINEAR = 0x81,
  D3D11_FILTER_COMPARISON_MIN_POINT_MAG_LINEAR_MIP_POINT = 0x84,
  D3D11_FILTER_COMPARISON_MIN_POINT_MAG_MIP_LINEAR = 0x85,
  D3D11_FILTER_COMPARISON_MIN_LINEAR_MAG_MIP_POINT = 0x90,
  D3D11_FILTER_COMPARISON_MIN_LINEAR_MAG_POINT_MIP_LINEAR = 0x91,
  D3D11_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT = 0x94,
  D3D11_FILTER_COMPARISON_MIN_MAG_MIP_LINEAR = 0x95,
  D3D11_FILTER_COMPARISON_ANISOTROPIC = 0xd5,
} D3D11_FILTER;

// What happens to coordinates outside 0..1. For u = 1.25, WRAP samples at 0.25, MIRROR at 0.75 and
// CLAMP at the edge, 1.0.
typedef enum D3D11_TEXTURE_ADDRESS_MODE {
  D3D11_TEXTURE_ADDRESS_WRAP = 1,
  D3D11_TEXTURE_ADDRESS_MIRROR = 2,
  D3D11_TEXTURE_ADDRESS_CLAMP = 3,
  // The only mode that reads BorderColor from the sampler description.
  D3D11_TEXTURE_ADDRESS_BORDER = 4,
  D3D11_TEXTURE_ADDRESS_MIRROR_ONCE = 5,
} D3D11_TEXTURE_ADDRESS_MODE;

// Factors for the source and destination in a blend. Ordinary transparency is SRC_ALPHA with
// INV_SRC_ALPHA: at alpha 0.25 the result is a quarter new colour and three quarters old. The
// _COLOR factors are not accepted in the alpha fields, and the numbers 12 and 13 are not used.
typedef enum D3D11_BLEND {
  D3D11_BLEND_ZERO = 1,
  D3D11_BLEND_ONE = 2,
  D3D11_BLEND_SRC_COLOR = 3,
  D3D11_BLEND_INV_SRC_COLOR = 4,
  D3D11_BLEND_SRC_ALPHA = 5,
  D3D11_BLEND_INV_SRC_ALPHA = 6,
  D3D11_BLEND_DEST_ALPHA = 7,
  D3D11_BLEND_INV_DEST_ALPHA = 8,
  D3D11_BLEND_DEST_COLOR = 9,
  D3D11_BLEND_INV_DEST_COLOR = 10,
  D3D11_BLEND_SRC_ALPHA_SAT = 11,
  // Takes its value from the blendFactor argument of OMSetBlendState, so it can change without a
  // new state object.
  D3D11_BLEND_BLEND_FACTOR = 14,
  D3D11_BLEND_INV_BLEND_FACTOR = 15,
  // The SRC1 factors read a second colour output of the pixel shader instead of the first.
  D3D11_BLEND_SRC1_COLOR = 16,
  D3D11_BLEND_INV_SRC1_COLOR = 17,
  D3D11_BLEND_SRC1_ALPHA = 18,
  D3D11_BLEND_INV_SRC1_ALPHA = 19,
} D3D11_BLEND;

// SUBTRACT takes the destination from the source, REV_SUBTRACT the source from the destination.
typedef enum D3D11_BLEND_OP {
  D3D11_BLEND_OP_ADD = 1,
  D3D11_BLEND_OP_SUBTRACT = 2,
  D3D11_BLEND_OP_REV_SUBTRACT = 3,
  D3D11_BLEND_OP_MIN = 4,
  D3D11_BLEND_OP_MAX = 5,
} D3D11_BLEND_OP;

// One bit per channel, stored in the UINT8 RenderTargetWriteMask; 1 + 2 + 4 + 8 = 15 writes them
// all, and 0 writes no colour.
typedef enum D3D11_COLOR_WRITE_ENABLE {
  D3D11_COLOR_WRITE_ENABLE_RED = 1,
  D3D11_COLOR_WRITE_ENABLE_GREEN = 2,
  D3D11_COLOR_WRITE_ENABLE_BLUE = 4,
  D3D11_COLOR_WRITE_ENABLE_ALPHA = 8,
  D3D11_COLOR_WRITE_ENABLE_ALL = 15,
} D3D11_COLOR_WRITE_ENABLE;

// Has no constructor, so a local one starts with indeterminate fields and the caller must set all
// six, as ModelBufferDesc does.
typedef struct D3D11_BUFFER_DESC {
  // Size in bytes, not elements: the 36 box indices take 36 * 4 = 144. A constant buffer's size
  // must be a multiple of 16, so a lone 12-byte D3DXVECTOR3 has to be padded to 16.
  UINT ByteWidth;
  D3D11_USAGE Usage;
  UINT BindFlags;
  UINT CPUAccessFlags;
  UINT MiscFlags;
  // Counts only for structured buffers, where it is the size of one element; otherwise 0.
  UINT StructureByteStride;
} D3D11_BUFFER_DESC;

typedef struct D3D11_SUBRESOURCE_DATA {
  // Borrowed for the duration of the create call. InitializeModelBuffers frees its arrays as soon
  // as it returns, so the contents must have been taken over by then.
  const void* pSysMem;
  // Bytes from one row to the next, used for textures; a buffer has no rows and ignores both
  // pitches. A tightly packed 256-texel row of 4-byte texels gives 1024.
  UINT SysMemPitch;
  UINT SysMemSlicePitch;
} D3D11_SUBRESOURCE_DATA;

typedef struct D3D11_MAPPED_SUBRESOURCE {
  // Valid between Map and the matching Unmap; the pointer must not be kept for the next Map, which
  // may return another address.
  void* pData;
  // May be larger than the width times the texel size because of padding, so texture rows have to
  // be copied one at a time, stepping by this value.
  UINT RowPitch;
  UINT DepthPitch;
} D3D11_MAPPED_SUBRESOURCE;

// A half-open region: left, top and front are inside, right, bottom and back are not. For a
// buffer, left and right are byte offsets and the other axes run from 0 to 1, so bytes 16 to 31
// are left = 16, right = 32.
typedef struct D3D11_BOX {
  UINT left;
  UINT top;
  UINT front;
  UINT right;
  UINT bottom;
  UINT back;
} D3D11_BOX;

typedef struct D3D11_TEXTURE2D_DESC {
  UINT Width;
  UINT Height;
  // 0 asks for the full chain down to 1 x 1. An 800 x 600 texture then gets 10 levels: 800, 400,
  // 200, 100, 50, 25, 12, 6, 3 and 1 texels wide.
  UINT MipLevels;
  UINT ArraySize;
  DXGI_FORMAT Format;
  // A depth buffer needs the same count and quality as the render target it is bound with.
  DXGI_SAMPLE_DESC SampleDesc;
  D3D11_USAGE Usage;
  UINT BindFlags;
  UINT CPUAccessFlags;
  UINT MiscFlags;
} D3D11_TEXTURE2D_DESC;

// Both unions give two names to the same four bytes, so the structure is two UINTs long and
// writing one name overwrites the other.
typedef struct D3D11_BUFFER_RTV {
  union {
    UINT FirstElement;
    UINT ElementOffset;
  };
  union {
    UINT NumElements;
    UINT ElementWidth;
  };
} D3D11_BUFFER_RTV;
typedef struct D3D11_TEX1D_RTV {
  UINT MipSlice;
} D3D11_TEX1D_RTV;
typedef struct D3D11_TEX1D_ARRAY_RTV {
  UINT MipSlice;
  UINT FirstArraySlice;
  UINT ArraySize;
} D3D11_TEX1D_ARRAY_RTV;
typedef struct D3D11_TEX2D_RTV {
  UINT MipSlice;
} D3D11_TEX2D_RTV;
typedef struct D3D11_TEX2D_ARRAY_RTV {
  // A target view covers a single mip level, unlike a shader resource view, which takes a range of
  // them.
  UINT MipSlice;
  UINT FirstArraySlice;
  UINT ArraySize;
} D3D11_TEX2D_ARRAY_RTV;
typedef struct D3D11_TEX2DMS_RTV {
  // A multisampled texture has just one mip level, so there is nothing to select; the field
  // carries no information.
  UINT UnusedField_NothingToDefine;
} D3D11_TEX2DMS_RTV;
typedef struct D3D11_TEX2DMS_ARRAY_RTV {
  UINT FirstArraySlice;
  UINT ArraySize;
} D3D11_TEX2DMS_ARRAY_RTV;
typedef struct D3D11_TEX3D_RTV {
  UINT MipSlice;
  // First depth slice and number of slices, counted at the chosen mip level, where the depth has
  // been halved along with width and height.
  UINT FirstWSlice;
  UINT WSize;
} D3D11_TEX3D_RTV;

// ViewDimension must name the union member that was filled in; the others overlap the same bytes
// and would read as nonsense. Passing a null description to CreateRenderTargetView instead takes
// the resource's own format and its first mip level.
typedef struct D3D11_RENDER_TARGET_VIEW_DESC {
  DXGI_FORMAT Format;
  D3D11_RTV_DIMENSION ViewDimension;
  union {
    D3D11_BUFFER_RTV Buffer;
    D3D11_TEX1D_RTV Texture1D;
    D3D11_TEX1D_ARRAY_RTV Texture1DArray;
    D3D11_TEX2D_RTV Texture2D;
    D3D11_TEX2D_ARRAY_RTV Texture2DArray;
    D3D11_TEX2DMS_RTV Texture2DMS;
    D3D11_TEX2DMS_ARRAY_RTV Texture2DMSArray;
    D3D11_TEX3D_RTV Texture3D;
  };
} D3D11_RENDER_TARGET_VIEW_DESC;

typedef struct D3D11_BUFFER_SRV {
  union {
    UINT FirstElement;
    UINT ElementOffset;
  };
  union {
    UINT NumElements;
    UINT ElementWidth;
  };
} D3D11_BUFFER_SRV;
typedef struct D3D11_TEX1D_SRV {
  // MostDetailedMip is the first visible level and MipLevels the number from there on; a count of
  // -1, stored as the largest UINT, means all that remain. The same pair works alike in the other
  // texture views.
  UINT MostDetailedMip;
  UINT MipLevels;
} D3D11_TEX1D_SRV;
typedef struct D3D11_TEX1D_ARRAY_SRV {
  UINT MostDetailedMip;
  UINT MipLevels;
  UINT FirstArraySlice;
  UINT ArraySize;
} D3D11_TEX1D_ARRAY_SRV;
typedef struct D3D11_TEX2D_SRV {
  UINT MostDetailedMip;
  UINT MipLevels;
} D3D11_TEX2D_SRV;
typedef struct D3D11_TEX2D_ARRAY_SRV {
  UINT MostDetailedMip;
  UINT MipLevels;
  UINT FirstArraySlice;
  UINT ArraySize;
} D3D11_TEX2D_ARRAY_SRV;
typedef struct D3D11_TEX2DMS_SRV {
  UINT UnusedField_NothingToDefine;
} D3D11_TEX2DMS_SRV;
typedef struct D3D11_TEX2DMS_ARRAY_SRV {
  UINT FirstArraySlice;
  UINT ArraySize;
} D3D11_TEX2DMS_ARRAY_SRV;
typedef struct D3D11_TEX3D_SRV {
  UINT MostDetailedMip;
  UINT MipLevels;
} D3D11_TEX3D_SRV;
typedef struct D3D11_TEXCUBE_SRV {
  UINT MostDetailedMip;
  UINT MipLevels;
} D3D11_TEXCUBE_SRV;
typedef struct D3D11_TEXCUBE_ARRAY_SRV {
  UINT MostDetailedMip;
  UINT MipLevels;
  // Counted in 2D slices, while NumCubes counts whole cubes of six faces: to start at the third
  // cube this is 2 * 6 = 12.
  UINT First2DArrayFace;
  UINT NumCubes;
} D3D11_TEXCUBE_ARRAY_SRV;
typedef struct D3D11_BUFFEREX_SRV {
  UINT FirstElement;
  UINT NumElements;
  UINT Flags;
} D3D11_BUFFEREX_SRV;

// The largest union members are four UINTs long, one more than for a render target, as these views
// carry a mip range instead of a single level. Again ViewDimension decides which member is read.
typedef struct D3D11_SHADER_RESOURCE_VIEW_DESC {
  DXGI_FORMAT Format;
  D3D11_SRV_DIMENSION ViewDimension;
  union {
    D3D11_BUFFER_SRV Buffer;
    D3D11_TEX1D_SRV Texture1D;
    D3D11_TEX1D_ARRAY_SRV Texture1DArray;
    D3D11_TEX2D_SRV Texture2D;
    D3D11_TEX2D_ARRAY_SRV Texture2DArray;
    D3D11_TEX2DMS_SRV Texture2DMS;
    D3D11_TEX2DMS_ARRAY_SRV Texture2DMSArray;
    D3D11_TEX3D_SRV Texture3D;
    D3D11_TEXCUBE_SRV TextureCube;
    D3D11_TEXCUBE_ARRAY_SRV TextureCubeArray;
    D3D11_BUFFEREX_SRV BufferEx;
  };
} D3D11_SHADER_RESOURCE_VIEW_DESC;

typedef struct D3D11_TEX1D_DSV {
  UINT MipSlice;
} D3D11_TEX1D_DSV;
typedef struct D3D11_TEX1D_ARRAY_DSV {
  UINT MipSlice;
  UINT FirstArraySlice;
  UINT ArraySize;
} D3D11_TEX1D_ARRAY_DSV;
typedef struct D3D11_TEX2D_DSV {
  UINT MipSlice;
} D3D11_TEX2D_DSV;
typedef struct D3D11_TEX2D_ARRAY_DSV {
  UINT MipSlice;
  UINT FirstArraySlice;
  UINT ArraySize;
} D3D11_TEX2D_ARRAY_DSV;
typedef struct D3D11_TEX2DMS_DSV {
  UINT UnusedField_NothingToDefine;
} D3D11_TEX2DMS_DSV;
typedef struct D3D11_TEX2DMS_ARRAY_DSV {
  UINT FirstArraySlice;
  UINT ArraySize;
} D3D11_TEX2DMS_ARRAY_DSV;

typedef struct D3D11_DEPTH_STENCIL_VIEW_DESC {
  DXGI_FORMAT Format;
  D3D11_DSV_DIMENSION ViewDimension;
  // Extra field between the dimension and the union, which the other two view descriptions lack. 0
  // gives an ordinary writable view.
  UINT Flags;
  union {
    D3D11_TEX1D_DSV Texture1D;
    D3D11_TEX1D_ARRAY_DSV Texture1DArray;
    D3D11_TEX2D_DSV Texture2D;
    D3D11_TEX2D_ARRAY_DSV Texture2DArray;
    D3D11_TEX2DMS_DSV Texture2DMS;
    D3D11_TEX2DMS_ARRAY_DSV Texture2DMSArray;
  };
} D3D11_DEPTH_STENCIL_VIEW_DESC;

// The tests run in a fixed order, stencil before depth, so exactly one of the three operations
// applies to a sample: stencil failed, stencil passed but depth failed, or both passed.
typedef struct D3D11_DEPTH_STENCILOP_DESC {
  D3D11_STENCIL_OP StencilFailOp;
  D3D11_STENCIL_OP StencilDepthFailOp;
  D3D11_STENCIL_OP StencilPassOp;
  D3D11_COMPARISON_FUNC StencilFunc;
} D3D11_DEPTH_STENCILOP_DESC;

typedef struct D3D11_DEPTH_STENCIL_DESC {
  BOOL DepthEnable;
  D3D11_DEPTH_WRITE_MASK DepthWriteMask;
  D3D11_COMPARISON_FUNC DepthFunc;
  // While FALSE, the masks and both face descriptions below have no effect on drawing.
  BOOL StencilEnable;
  // Applied to the reference value and to the stored value before they are compared. With 0x0f, a
  // reference of 0x13 matches a stored 0x23, since both reduce to 0x03.
  UINT8 StencilReadMask;
  UINT8 StencilWriteMask;
  D3D11_DEPTH_STENCILOP_DESC FrontFace;
  D3D11_DEPTH_STENCILOP_DESC BackFace;
} D3D11_DEPTH_STENCIL_DESC;

typedef struct D3D11_RASTERIZER_DESC {
  D3D11_FILL_MODE FillMode;
  D3D11_CULL_MODE CullMode;
  // FALSE makes clockwise triangles the front ones. Turning it over swaps what CULL_BACK removes
  // and which stencil face description applies.
  BOOL FrontCounterClockwise;
  INT DepthBias;
  FLOAT DepthBiasClamp;
  FLOAT SlopeScaledDepthBias;
  // FALSE stops clipping at the near and far planes, so a zero-filled description does not give
  // the usual behaviour; that needs TRUE.
  BOOL DepthClipEnable;
  // With FALSE the rectangles given to RSSetScissorRects are ignored; with TRUE and no rectangle
  // set, nothing is drawn.
  BOOL ScissorEnable;
  BOOL MultisampleEnable;
  BOOL AntialiasedLineEnable;
} D3D11_RASTERIZER_DESC;

typedef struct D3D11_RENDER_TARGET_BLEND_DESC {
  BOOL BlendEnable;
  D3D11_BLEND SrcBlend;
  D3D11_BLEND DestBlend;
  D3D11_BLEND_OP BlendOp;
  D3D11_BLEND SrcBlendAlpha;
  D3D11_BLEND DestBlendAlpha;
  D3D11_BLEND_OP BlendOpAlpha;
  // Applies even when BlendEnable is FALSE, so a zero here hides the colour output of an otherwise
  // opaque draw.
  UINT8 RenderTargetWriteMask;
} D3D11_RENDER_TARGET_BLEND_DESC;

typedef struct D3D11_BLEND_DESC {
  BOOL AlphaToCoverageEnable;
  // While FALSE, entry 0 of RenderTarget governs all targets and entries 1 to 7 are ignored.
  BOOL IndependentBlendEnable;
  D3D11_RENDER_TARGET_BLEND_DESC RenderTarget[8];
} D3D11_BLEND_DESC;

typedef struct D3D11_SAMPLER_DESC {
  D3D11_FILTER Filter;
  D3D11_TEXTURE_ADDRESS_MODE AddressU;
  D3D11_TEXTURE_ADDRESS_MODE AddressV;
  D3D11_TEXTURE_ADDRESS_MODE AddressW;
  // Added to the computed level before MinLOD and MaxLOD limit it: level 2.0 with a bias of -1
  // samples level 1.0, which is sharper.
  FLOAT MipLODBias;
  // Used by the anisotropic filters only, with a range of 1 to 16.
  UINT MaxAnisotropy;
  // Used by the comparison filters only; these return how much of the footprint passed the test,
  // not a colour.
  D3D11_COMPARISON_FUNC ComparisonFunc;
  FLOAT BorderColor[4];
  FLOAT MinLOD;
  FLOAT MaxLOD;
} D3D11_SAMPLER_DESC;

// One field of a vertex as the vertex shader reads it. Semantic name and index pair it with a
// shader input, while format and offset locate it in the buffer, so these must follow the C++
// vertex structure. NormalVertex needs two elements, at offsets 0 and 12.
typedef struct D3D11_INPUT_ELEMENT_DESC {
  LPCSTR SemanticName;
  UINT SemanticIndex;
  DXGI_FORMAT Format;
  UINT InputSlot;
  UINT AlignedByteOffset;
  D3D11_INPUT_CLASSIFICATION InputSlotClass;
  // Number of instances drawn before the element advances; it must be 0 for per-vertex data.
  UINT InstanceDataStepRate;
} D3D11_INPUT_ELEMENT_DESC;

// In pixels of the render target with the origin at the top left and y growing downwards.
// Clip-space x from -1 to 1 spans Width, so with TopLeftX 0 and Width 800 the centre falls at 400.
// A forgotten MaxDepth of 0 would flatten the depths to one value.
typedef struct D3D11_VIEWPORT {
  FLOAT TopLeftX;
  FLOAT TopLeftY;
  FLOAT Width;
  FLOAT Height;
  FLOAT MinDepth;
  FLOAT MaxDepth;
} D3D11_VIEWPORT;

// Whole pixels, with right and bottom outside the rectangle.
typedef RECT D3D11_RECT;

// CheckFormatSupport returns a set of these bits in one UINT. Test the needed ones with &, since a
// usable format normally has many others set as well.
typedef enum D3D11_FORMAT_SUPPORT {
  D3D11_FORMAT_SUPPORT_BUFFER = 0x1,
  D3D11_FORMAT_SUPPORT_IA_VERTEX_BUFFER = 0x2,
  D3D11_FORMAT_SUPPORT_IA_INDEX_BUFFER = 0x4,
  D3D11_FORMAT_SUPPORT_SO_BUFFER = 0x8,
  D3D11_FORMAT_SUPPORT_TEXTURE1D = 0x10,
  D3D11_FORMAT_SUPPORT_TEXTURE2D = 0x20,
  D3D11_FORMAT_SUPPORT_TEXTURE3D = 0x40,
  D3D11_FORMAT_SUPPORT_TEXTURECUBE = 0x80,
  D3D11_FORMAT_SUPPORT_SHADER_LOAD = 0x100,
  D3D11_FORMAT_SUPPORT_SHADER_SAMPLE = 0x200,
  D3D11_FORMAT_SUPPORT_SHADER_SAMPLE_COMPARISON = 0x400,
  D3D11_FORMAT_SUPPORT_SHADER_SAMPLE_MONO_TEXT = 0x800,
  D3D11_FORMAT_SUPPORT_MIP = 0x1000,
  D3D11_FORMAT_SUPPORT_MIP_AUTOGEN = 0x2000,
  D3D11_FORMAT_SUPPORT_RENDER_TARGET = 0x4000,
  D3D11_FORMAT_SUPPORT_BLENDABLE = 0x8000,
  D3D11_FORMAT_SUPPORT_DEPTH_STENCIL = 0x10000,
  D3D11_FORMAT_SUPPORT_CPU_LOCKABLE = 0x20000,
  D3D11_FORMAT_SUPPORT_MULTISAMPLE_RESOLVE = 0x40000,
  D3D11_FORMAT_SUPPORT_DISPLAY = 0x80000,
  D3D11_FORMAT_SUPPORT_CAST_WITHIN_BIT_LAYOUT = 0x100000,
  D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET = 0x200000,
  D3D11_FORMAT_SUPPORT_MULTISAMPLE_LOAD = 0x400000,
  D3D11_FORMAT_SUPPORT_SHADER_GATHER = 0x800000,
  D3D11_FORMAT_SUPPORT_BACK_BUFFER_CAST = 0x1000000,
  D3D11_FORMAT_SUPPORT_TYPED_UNORDERED_ACCESS_VIEW = 0x2000000,
  D3D11_FORMAT_SUPPORT_SHADER_GATHER_COMPARISON = 0x4000000,
  D3D11_FORMAT_SUPPORT_DECODER_OUTPUT = 0x8000000,
  D3D11_FORMAT_SUPPORT_VIDEO_PROCESSOR_OUTPUT = 0x10000000,
  D3D11_FORMAT_SUPPORT_VIDEO_PROCESSOR_INPUT = 0x20000000,
  D3D11_FORMAT_SUPPORT_VIDEO_ENCODER = 0x40000000,
} D3D11_FORMAT_SUPPORT;

// The value chosen decides which D3D11_FEATURE_DATA structure CheckFeatureSupport fills; the size
// passed along must be that structure's.
typedef enum D3D11_FEATURE {
  D3D11_FEATURE_THREADING = 0,
  D3D11_FEATURE_DOUBLES = 1,
  D3D11_FEATURE_FORMAT_SUPPORT = 2,
  D3D11_FEATURE_FORMAT_SUPPORT2 = 3,
  D3D11_FEATURE_D3D10_X_HARDWARE_OPTIONS = 4,
  D3D11_FEATURE_D3D11_OPTIONS = 5,
  D3D11_FEATURE_ARCHITECTURE_INFO = 6,
  D3D11_FEATURE_D3D9_OPTIONS = 7,
  D3D11_FEATURE_SHADER_MIN_PRECISION_SUPPORT = 8,
  D3D11_FEATURE_D3D9_SHADOW_SUPPORT = 9,
} D3D11_FEATURE;

typedef struct D3D11_FEATURE_DATA_THREADING {
  BOOL DriverConcurrentCreates;
  BOOL DriverCommandLists;
} D3D11_FEATURE_DATA_THREADING;

typedef struct D3D11_FEATURE_DATA_DOUBLES {
  BOOL DoublePrecisionFloatShaderOps;
} D3D11_FEATURE_DATA_DOUBLES;

typedef struct D3D11_FEATURE_DATA_FORMAT_SUPPORT {
  // Set by the caller before the call; the field after it is the answer. The other feature
  // structures here, apart from the second format one, are pure output.
  DXGI_FORMAT InFormat;
  UINT OutFormatSupport;
} D3D11_FEATURE_DATA_FORMAT_SUPPORT;

typedef struct D3D11_FEATURE_DATA_FORMAT_SUPPORT2 {
  DXGI_FORMAT InFormat;
  UINT OutFormatSupport2;
} D3D11_FEATURE_DATA_FORMAT_SUPPORT2;

typedef struct D3D11_FEATURE_DATA_D3D10_X_HARDWARE_OPTIONS {
  BOOL ComputeShaders_Plus_RawAndStructuredBuffers_Via_Shader_4_x;
} D3D11_FEATURE_DATA_D3D10_X_HARDWARE_OPTIONS;

typedef struct D3D11_FEATURE_DATA_D3D11_OPTIONS {
  BOOL OutputMergerLogicOp;
  BOOL UAVOnlyRenderingForcedSampleCount;
  BOOL DiscardAPIsSeenByDriver;
  BOOL FlagsForUpdateAndCopySeenByDriver;
  BOOL ClearView;
  BOOL CopyWithOverlap;
  BOOL ConstantBufferPartialUpdate;
  BOOL ConstantBufferOffsetting;
  BOOL MapNoOverwriteOnDynamicConstantBuffer;
  BOOL MapNoOverwriteOnDynamicBufferSRV;
  BOOL MultisampleRTVWithForcedSampleCountOne;
  BOOL SAD4ShaderInstructions;
  BOOL ExtendedDoublesShaderInstructions;
  BOOL ExtendedResourceSharing;
} D3D11_FEATURE_DATA_D3D11_OPTIONS;

// The kind also fixes the type of the result: a BOOL for EVENT and the predicates, a UINT64 for
// OCCLUSION and TIMESTAMP, a structure for the others. The per-stream values come in pairs, 8 + 2n
// and 9 + 2n, so stream 2 has 12 and 13.
typedef enum D3D11_QUERY {
  D3D11_QUERY_EVENT = 0,
  D3D11_QUERY_OCCLUSION = 1,
  D3D11_QUERY_TIMESTAMP = 2,
  D3D11_QUERY_TIMESTAMP_DISJOINT = 3,
  D3D11_QUERY_PIPELINE_STATISTICS = 4,
  D3D11_QUERY_OCCLUSION_PREDICATE = 5,
  D3D11_QUERY_SO_STATISTICS = 6,
  D3D11_QUERY_SO_OVERFLOW_PREDICATE = 7,
  D3D11_QUERY_SO_STATISTICS_STREAM0 = 8,
  D3D11_QUERY_SO_OVERFLOW_PREDICATE_STREAM0 = 9,
  D3D11_QUERY_SO_STATISTICS_STREAM1 = 10,
  D3D11_QUERY_SO_OVERFLOW_PREDICATE_STREAM1 = 11,
  D3D11_QUERY_SO_STATISTICS_STREAM2 = 12,
  D3D11_QUERY_SO_OVERFLOW_PREDICATE_STREAM2 = 13,
  D3D11_QUERY_SO_STATISTICS_STREAM3 = 14,
  D3D11_QUERY_SO_OVERFLOW_PREDICATE_STREAM3 = 15,
} D3D11_QUERY;

typedef enum D3D11_QUERY_MISC_FLAG {
  D3D11_QUERY_MISC_PREDICATEHINT = 0x1,
} D3D11_QUERY_MISC_FLAG;

typedef enum D3D11_ASYNC_GETDATA_FLAG {
  // Asks GetData not to submit waiting commands. A loop that polls with this flag needs a Flush
  // beforehand, or the query's end may never reach the GPU.
  D3D11_ASYNC_GETDATA_DONOTFLUSH = 0x1,
} D3D11_ASYNC_GETDATA_FLAG;

typedef struct D3D11_QUERY_DESC {
  D3D11_QUERY Query;
  UINT MiscFlags;
} D3D11_QUERY_DESC;

// Wraps a pair of timestamps to give them a unit. With Frequency 25000000, a difference of 50000
// ticks is 50000 / 25000000 s, or 2 ms. If Disjoint is TRUE the clock was interrupted or changed
// speed and the measurement has to be thrown away.
typedef struct D3D11_QUERY_DATA_TIMESTAMP_DISJOINT {
  UINT64 Frequency;
  BOOL Disjoint;
} D3D11_QUERY_DATA_TIMESTAMP_DISJOINT;

// Counters for the work between Begin and End. Primitives entering the rasterizer are CInvocations
// and those leaving it CPrimitives, so clipping can make the second smaller or larger than the
// first.
typedef struct D3D11_QUERY_DATA_PIPELINE_STATISTICS {
  UINT64 IAVertices;
  UINT64 IAPrimitives;
  UINT64 VSInvocations;
  UINT64 GSInvocations;
  UINT64 GSPrimitives;
  UINT64 CInvocations;
  UINT64 CPrimitives;
  UINT64 PSInvocations;
  UINT64 HSInvocations;
  UINT64 DSInvocations;
  UINT64 CSInvocations;
} D3D11_QUERY_DATA_PIPELINE_STATISTICS;

// An identifier is 32 + 16 + 16 + 8 * 8 = 128 bits, and QueryInterface matches on all of them. One
// altered digit would still compile but make requests for that interface fail at run time.
ENGINE_DECLARE_UUID(ID3D11DeviceChild, 0x1841e5c8, 0x16b0, 0x489b, 0xbc, 0xc8, 0x44, 0xcf, 0xb0,
                    0xd5, 0xde, 0xae)
ENGINE_DECLARE_UUID(ID3D11Resource, 0xdc8e63f3, 0xd12b, 0x4952, 0xb4, 0x7b, 0x5e, 0x45, 0x02, 0x6a,
                    0x86, 0x2d)
ENGINE_DECLARE_UUID(ID3D11Buffer, 0x48570b85, 0xd1ee, 0x4fcd, 0xa2, 0x50, 0xeb, 0x35, 0x07, 0x22,
                    0xb0, 0x37)
ENGINE_DECLARE_UUID(ID3D11Texture2D, 0x6f15aaf2, 0xd208, 0x4e89, 0x9a, 0xb4, 0x48, 0x95, 0x35, 0xd3,
                    0x4f, 0x9c)
ENGINE_DECLARE_UUID(ID3D11View, 0x839d1216, 0xbb2e, 0x412b, 0xb7, 0xf4, 0xa9, 0xdb, 0xeb, 0xe0,
                    0x8e, 0xd1)
ENGINE_DECLARE_UUID(ID3D11RenderTargetView, 0xdfdba067, 0x0b8d, 0x4865, 0x87, 0x5b, 0xd7, 0xb4,
                    0x51, 0x6c, 0xc1, 0x64)
ENGINE_DECLARE_UUID(ID3D11ShaderResourceView, 0xb0e06fe0, 0x8192, 0x4e1a, 0xb1, 0xca, 0x36, 0xd7,
                    0x41, 0x47, 0x10, 0xb2)
ENGINE_DECLARE_UUID(ID3D11DepthStencilView, 0x9fdac92a, 0x1876, 0x48c3, 0xaf, 0xad, 0x25, 0xb9,
                    0x4f, 0x84, 0xa9, 0xb6)
ENGINE_DECLARE_UUID(ID3D11DepthStencilState, 0x03823efb, 0x8d8f, 0x4e1c, 0x9a, 0xa2, 0xf6, 0x4b,
                    0xb2, 0xcb, 0xfd, 0xf1)
ENGINE_DECLARE_UUID(ID3D11RasterizerState, 0x9bb4ab81, 0xab1a, 0x4d8f, 0xb5, 0x06, 0xfc, 0x04, 0x20,
                    0x0b, 0x6e, 0xe7)
ENGINE_DECLARE_UUID(ID3D11BlendState, 0x75b68faa, 0x347d, 0x4159, 0x8f, 0x45, 0xa0, 0x64, 0x0f,
                    0x01, 0xcd, 0x9a)
ENGINE_DECLARE_UUID(ID3D11SamplerState, 0xda6fea51, 0x564c, 0x4487, 0x98, 0x10, 0xf0, 0xd0, 0xf9,
                    0xb4, 0xe3, 0xa5)
ENGINE_DECLARE_UUID(ID3D11VertexShader, 0x3b301d64, 0xd678, 0x4289, 0x88, 0x97, 0x22, 0xf8, 0x92,
                    0x8b, 0x72, 0xf3)
ENGINE_DECLARE_UUID(ID3D11PixelShader, 0xea82e40d, 0x51dc, 0x4f33, 0x93, 0xd4, 0xdb, 0x7c, 0x91,
                    0x25, 0xae, 0x8c)
ENGINE_DECLARE_UUID(ID3D11InputLayout, 0xe4819ddc, 0x4cf0, 0x4025, 0xbd, 0x26, 0x5d, 0xe8, 0x2a,
                    0x3e, 0x07, 0xb7)
ENGINE_DECLARE_UUID(ID3D11Asynchronous, 0x4b35d0cd, 0x1e15, 0x4258, 0x9c, 0x98, 0x1b, 0x13, 0x33,
                    0xf6, 0xdd, 0x3b)
ENGINE_DECLARE_UUID(ID3D11Query, 0xd6c00747, 0x87b7, 0x425e, 0xb8, 0x4d, 0x44, 0xd1, 0x08, 0x56,
                    0x0a, 0xfd)
ENGINE_DECLARE_UUID(ID3D11Predicate, 0x9eb576dd, 0x9f77, 0x4d86, 0x81, 0xaa, 0x8b, 0xab, 0x5f, 0xe4,
                    0x90, 0xe2)
ENGINE_DECLARE_UUID(ID3D11Device, 0xdb6f6ddb, 0xac77, 0x4e88, 0x82, 0x53, 0x81, 0x9d, 0xf9, 0xbb,
                    0xf1, 0x40)
ENGINE_DECLARE_UUID(ID3D11DeviceContext, 0xc0bfa96c, 0xe089, 0x44fb, 0x8e, 0xaf, 0x26, 0xf8, 0x79,
                    0x61, 0x90, 0xda)

struct ID3D11Device;
// Dynamic shader linkage is outside the subset: these are always null.
struct ID3D11ClassLinkage;
// Declared but never defined here, like the command list below, so code can pass pointers to it
// but cannot call or create one.
struct ID3D11ClassInstance;
struct ID3D11CommandList;

// Virtual functions are called by their position, so the order of declarations is part of the
// interface: implementers and callers must be compiled against the same list, and inserting a
// method shifts the ones after it, also in derived interfaces.
struct ID3D11DeviceChild : IUnknown {
  // Adds a reference to the device it returns; the caller has to Release it or the device outlives
  // its last user.
  virtual void STDMETHODCALLTYPE GetDevice(ID3D11Device** device) = 0;
  // dataSize goes in as the capacity of data and comes out as the size stored. With a null data
  // pointer the call just reports the size.
  virtual HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* dataSize, void* data) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT dataSize,
                                                   const void* data) = 0;
  // Keeps a reference to the given object for as long as it is attached, where SetPrivateData
  // would copy the bytes of a pointer without holding the object.
  virtual HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* data) = 0;

protected:
  // Protected, so deleting through an interface pointer does not compile and Release remains the
  // way to let go. It is not virtual either, which keeps it out of the table of virtual functions.
  // The interfaces below repeat the pattern.
  ~ID3D11DeviceChild() = default;
};

struct ID3D11Resource : ID3D11DeviceChild {
  // Lets code holding a plain ID3D11Resource find out what it has before converting it to a buffer
  // or texture pointer.
  virtual void STDMETHODCALLTYPE GetType(D3D11_RESOURCE_DIMENSION* dimension) = 0;

protected:
  ~ID3D11Resource() = default;
};

struct ID3D11Buffer : ID3D11Resource {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_BUFFER_DESC* desc) = 0;

protected:
  ~ID3D11Buffer() = default;
};

struct ID3D11Texture2D : ID3D11Resource {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_TEXTURE2D_DESC* desc) = 0;

protected:
  ~ID3D11Texture2D() = default;
};

struct ID3D11View : ID3D11DeviceChild {
  // Returns the viewed resource with a reference added. The view itself also holds one, so a
  // texture can be released by its maker right after the view is created.
  virtual void STDMETHODCALLTYPE GetResource(ID3D11Resource** resource) = 0;

protected:
  ~ID3D11View() = default;
};

struct ID3D11ShaderResourceView : ID3D11View {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* desc) = 0;

protected:
  ~ID3D11ShaderResourceView() = default;
};

struct ID3D11RenderTargetView : ID3D11View {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_RENDER_TARGET_VIEW_DESC* desc) = 0;

protected:
  ~ID3D11RenderTargetView() = default;
};

struct ID3D11DepthStencilView : ID3D11View {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_DEPTH_STENCIL_VIEW_DESC* desc) = 0;

protected:
  ~ID3D11DepthStencilView() = default;
};

// The state interfaces offer GetDesc and no setter: to change a setting, make another object and
// bind that.
struct ID3D11DepthStencilState : ID3D11DeviceChild {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_DEPTH_STENCIL_DESC* desc) = 0;

protected:
  ~ID3D11DepthStencilState() = default;
};

struct ID3D11RasterizerState : ID3D11DeviceChild {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_RASTERIZER_DESC* desc) = 0;

protected:
  ~ID3D11RasterizerState() = default;
};

struct ID3D11BlendState : ID3D11DeviceChild {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_BLEND_DESC* desc) = 0;

protected:
  ~ID3D11BlendState() = default;
};

struct ID3D11SamplerState : ID3D11DeviceChild {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_SAMPLER_DESC* desc) = 0;

protected:
  ~ID3D11SamplerState() = default;
};

// Adds no methods of its own; being a separate type is what stops a pixel shader from being passed
// to VSSetShader.
struct ID3D11VertexShader : ID3D11DeviceChild {
protected:
  ~ID3D11VertexShader() = default;
};

struct ID3D11PixelShader : ID3D11DeviceChild {
protected:
  ~ID3D11PixelShader() = default;
};

struct ID3D11InputLayout : ID3D11DeviceChild {
protected:
  ~ID3D11InputLayout() = default;
};

struct ID3D11Asynchronous : ID3D11DeviceChild {
  // The number of bytes GetData will write for this object, for callers that do not know the query
  // kind.
  virtual UINT STDMETHODCALLTYPE GetDataSize() = 0;

protected:
  ~ID3D11Asynchronous() = default;
};

struct ID3D11Query : ID3D11Asynchronous {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_QUERY_DESC* desc) = 0;

protected:
  ~ID3D11Query() = default;
};

// Derives from ID3D11Query, so it is recorded with the same Begin and End calls before
// SetPredication makes later draws depend on it.
struct ID3D11Predicate : ID3D11Query {
protected:
  ~ID3D11Predicate() = default;
};

// The setters are grouped by a prefix for the pipeline stage: IA input assembler, VS and PS the
// shaders, RS rasterizer, OM output merger. They only record bindings; a draw call uses whatever
// is set at that moment. A context is not meant to be called from two threads at once.
struct ID3D11DeviceContext : ID3D11DeviceChild {
  virtual void STDMETHODCALLTYPE VSSetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                      ID3D11Buffer* const* buffers) = 0;
  // A texture cannot be read here while it is bound as a render target. When switching from
  // drawing into it to sampling it, unbind it from the output first, or the slot ends up null.
  virtual void STDMETHODCALLTYPE PSSetShaderResources(
      UINT startSlot, UINT numViews, ID3D11ShaderResourceView* const* shaderResourceViews) = 0;
  // The class instances belong to dynamic linkage, so callers pass null and 0. A null shader
  // unbinds the stage.
  virtual void STDMETHODCALLTYPE PSSetShader(ID3D11PixelShader* shader,
                                             ID3D11ClassInstance* const* classInstances,
                                             UINT numClassInstances) = 0;
  virtual void STDMETHODCALLTYPE PSSetSamplers(UINT startSlot, UINT numSamplers,
                                               ID3D11SamplerState* const* samplers) = 0;
  virtual void STDMETHODCALLTYPE VSSetShader(ID3D11VertexShader* shader,
                                             ID3D11ClassInstance* const* classInstances,
                                             UINT numClassInstances) = 0;
  // Reads indices from startIndexLocation on and adds baseVertexLocation to each, so several
  // meshes can share one vertex buffer: with a base of 8, index 3 fetches vertex 11. The count is
  // in indices, 36 for a box, not triangles.
  virtual void STDMETHODCALLTYPE DrawIndexed(UINT indexCount, UINT startIndexLocation,
                                             INT baseVertexLocation) = 0;
  virtual void STDMETHODCALLTYPE Draw(UINT vertexCount, UINT startVertexLocation) = 0;
  // Between Map and Unmap the GPU must not use the resource, so Unmap comes before the draw that
  // reads it. The result has to be checked: after a failure there is no pointer to write through.
  virtual HRESULT STDMETHODCALLTYPE Map(ID3D11Resource* resource, UINT subresource,
                                        D3D11_MAP mapType, UINT mapFlags,
                                        D3D11_MAPPED_SUBRESOURCE* mappedResource) = 0;
  virtual void STDMETHODCALLTYPE Unmap(ID3D11Resource* resource, UINT subresource) = 0;
  virtual void STDMETHODCALLTYPE PSSetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                      ID3D11Buffer* const* buffers) = 0;
  virtual void STDMETHODCALLTYPE IASetInputLayout(ID3D11InputLayout* inputLayout) = 0;
  // Three parallel arrays: entry i describes slot startSlot + i. Strides and offsets are in bytes,
  // and a stride that differs from the vertex structure's size makes the vertices after the first
  // read from the wrong place.
  virtual void STDMETHODCALLTYPE IASetVertexBuffers(UINT startSlot, UINT numBuffers,
                                                    ID3D11Buffer* const* vertexBuffers,
                                                    const UINT* strides, const UINT* offsets) = 0;
  // The format must match the element type of the index data: the models store unsigned int and so
  // bind DXGI_FORMAT_R32_UINT. The offset is in bytes.
  virtual void STDMETHODCALLTYPE IASetIndexBuffer(ID3D11Buffer* indexBuffer, DXGI_FORMAT format,
                                                  UINT offset) = 0;
  virtual void STDMETHODCALLTYPE DrawIndexedInstanced(UINT indexCountPerInstance,
                                                      UINT instanceCount, UINT startIndexLocation,
                                                      INT baseVertexLocation,
                                                      UINT startInstanceLocation) = 0;
  virtual void STDMETHODCALLTYPE DrawInstanced(UINT vertexCountPerInstance, UINT instanceCount,
                                               UINT startVertexLocation,
                                               UINT startInstanceLocation) = 0;
  // Decides how indices are grouped: 36 make 12 triangles as a triangle list but 18 segments as a
  // line list. It stays in force for later draws, which is why RenderModelBuffers sets it along
  // with the buffers.
  virtual void STDMETHODCALLTYPE IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY topology) = 0;
  virtual void STDMETHODCALLTYPE VSSetShaderResources(
      UINT startSlot, UINT numViews, ID3D11ShaderResourceView* const* shaderResourceViews) = 0;
  virtual void STDMETHODCALLTYPE VSSetSamplers(UINT startSlot, UINT numSamplers,
                                               ID3D11SamplerState* const* samplers) = 0;
  virtual void STDMETHODCALLTYPE Begin(ID3D11Asynchronous* async) = 0;
  // Closes a query started with Begin. EVENT and TIMESTAMP queries have no beginning and take this
  // call alone.
  virtual void STDMETHODCALLTYPE End(ID3D11Asynchronous* async) = 0;
  // Returns S_FALSE while the result is pending. That is a success code, so SUCCEEDED is not
  // enough to tell whether data was written; compare with S_OK.
  virtual HRESULT STDMETHODCALLTYPE GetData(ID3D11Asynchronous* async, void* data, UINT dataSize,
                                            UINT getDataFlags) = 0;
  virtual void STDMETHODCALLTYPE SetPredication(ID3D11Predicate* predicate,
                                                BOOL predicateValue) = 0;
  // Replaces the whole set: slots from numViews upwards become empty, and a null depth view leaves
  // drawing without a depth buffer.
  virtual void STDMETHODCALLTYPE
  OMSetRenderTargets(UINT numViews, ID3D11RenderTargetView* const* renderTargetViews,
                     ID3D11DepthStencilView* depthStencilView) = 0;
  // A null state restores default blending, which is none, and a null blendFactor stands for four
  // ones.
  virtual void STDMETHODCALLTYPE OMSetBlendState(ID3D11BlendState* state,
                                                 const FLOAT blendFactor[4], UINT sampleMask) = 0;
  // stencilRef is the value that stencil tests compare with and REPLACE writes. It is kept outside
  // the state object so it can change from draw to draw.
  virtual void STDMETHODCALLTYPE OMSetDepthStencilState(ID3D11DepthStencilState* state,
                                                        UINT stencilRef) = 0;
  virtual void STDMETHODCALLTYPE RSSetState(ID3D11RasterizerState* state) = 0;
  // Sets all viewports at once; those not given are dropped, so one call with a count of 1 removes
  // earlier extra ones.
  virtual void STDMETHODCALLTYPE RSSetViewports(UINT numViewports,
                                                const D3D11_VIEWPORT* viewports) = 0;
  virtual void STDMETHODCALLTYPE RSSetScissorRects(UINT numRects, const D3D11_RECT* rects) = 0;
  // Copies without scaling or format conversion. A null sourceBox takes the whole subresource, and
  // an empty box copies nothing.
  virtual void STDMETHODCALLTYPE CopySubresourceRegion(ID3D11Resource* destination,
                                                       UINT destinationSubresource, UINT dstX,
                                                       UINT dstY, UINT dstZ, ID3D11Resource* source,
                                                       UINT sourceSubresource,
                                                       const D3D11_BOX* sourceBox) = 0;
  // Both resources must have the same type, dimensions and compatible formats, and must not be the
  // same resource.
  virtual void STDMETHODCALLTYPE CopyResource(ID3D11Resource* destination,
                                              ID3D11Resource* source) = 0;
  // The source memory can be reused once the call returns. A null destinationBox replaces the
  // whole subresource. This is the update path for DEFAULT usage; DYNAMIC resources go through
  // Map.
  virtual void STDMETHODCALLTYPE UpdateSubresource(ID3D11Resource* destination,
                                                   UINT destinationSubresource,
                                                   const D3D11_BOX* destinationBox,
                                                   const void* sourceData, UINT sourceRowPitch,
                                                   UINT sourceDepthPitch) = 0;
  virtual void STDMETHODCALLTYPE ResolveSubresource(ID3D11Resource* destination,
                                                    UINT destinationSubresource,
                                                    ID3D11Resource* source, UINT sourceSubresource,
                                                    DXGI_FORMAT format) = 0;
  // Fills the whole view; viewport and scissor rectangles do not limit it.
  virtual void STDMETHODCALLTYPE ClearRenderTargetView(ID3D11RenderTargetView* view,
                                                       const FLOAT colorRGBA[4]) = 0;
  // The depth buffer is normally cleared to 1.0, the far end, so that the first fragment drawn
  // passes a LESS test. A value left from the last frame would hide parts of the new one.
  virtual void STDMETHODCALLTYPE ClearDepthStencilView(ID3D11DepthStencilView* view,
                                                       UINT clearFlags, FLOAT depth,
                                                       UINT8 stencil) = 0;
  virtual void STDMETHODCALLTYPE GenerateMips(ID3D11ShaderResourceView* shaderResourceView) = 0;
  // The getters from here on add a reference to the objects they return, so code that saves and
  // restores bindings must Release what it got after setting it back.
  virtual void STDMETHODCALLTYPE OMGetRenderTargets(UINT numViews,
                                                    ID3D11RenderTargetView** renderTargetViews,
                                                    ID3D11DepthStencilView** depthStencilView) = 0;
  virtual void STDMETHODCALLTYPE OMGetBlendState(ID3D11BlendState** state, FLOAT blendFactor[4],
                                                 UINT* sampleMask) = 0;
  virtual void STDMETHODCALLTYPE OMGetDepthStencilState(ID3D11DepthStencilState** state,
                                                        UINT* stencilRef) = 0;
  virtual void STDMETHODCALLTYPE RSGetState(ID3D11RasterizerState** state) = 0;
  // numViewports goes in as the capacity of the array and comes out as a count; a null array asks
  // for the count alone. RSGetScissorRects works alike.
  virtual void STDMETHODCALLTYPE RSGetViewports(UINT* numViewports, D3D11_VIEWPORT* viewports) = 0;
  virtual void STDMETHODCALLTYPE RSGetScissorRects(UINT* numRects, D3D11_RECT* rects) = 0;
  virtual void STDMETHODCALLTYPE VSGetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                      ID3D11Buffer** buffers) = 0;
  virtual void STDMETHODCALLTYPE PSGetShaderResources(
      UINT startSlot, UINT numViews, ID3D11ShaderResourceView** shaderResourceViews) = 0;
  virtual void STDMETHODCALLTYPE PSGetShader(ID3D11PixelShader** shader,
                                             ID3D11ClassInstance** classInstances,
                                             UINT* numClassInstances) = 0;
  virtual void STDMETHODCALLTYPE PSGetSamplers(UINT startSlot, UINT numSamplers,
                                               ID3D11SamplerState** samplers) = 0;
  virtual void STDMETHODCALLTYPE VSGetShader(ID3D11VertexShader** shader,
                                             ID3D11ClassInstance** classInstances,
                                             UINT* numClassInstances) = 0;
  virtual void STDMETHODCALLTYPE PSGetConstantBuffers(UINT startSlot, UINT numBuffers,
                                                      ID3D11Buffer** buffers) = 0;
  virtual void STDMETHODCALLTYPE IAGetInputLayout(ID3D11InputLayout** inputLayout) = 0;
  virtual void STDMETHODCALLTYPE IAGetVertexBuffers(UINT startSlot, UINT numBuffers,
                                                    ID3D11Buffer** vertexBuffers, UINT* strides,
                                                    UINT* offsets) = 0;
  virtual void STDMETHODCALLTYPE IAGetIndexBuffer(ID3D11Buffer** indexBuffer, DXGI_FORMAT* format,
                                                  UINT* offset) = 0;
  virtual void STDMETHODCALLTYPE IAGetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY* topology) = 0;
  virtual void STDMETHODCALLTYPE VSGetShaderResources(
      UINT startSlot, UINT numViews, ID3D11ShaderResourceView** shaderResourceViews) = 0;
  virtual void STDMETHODCALLTYPE VSGetSamplers(UINT startSlot, UINT numSamplers,
                                               ID3D11SamplerState** samplers) = 0;
  virtual void STDMETHODCALLTYPE GetPredication(ID3D11Predicate** predicate,
                                                BOOL* predicateValue) = 0;
  // Returns the context to its defaults and drops the references that bindings hold. Useful before
  // teardown or resizing, when a bound object would otherwise stay alive after its owner released
  // it.
  virtual void STDMETHODCALLTYPE ClearState() = 0;
  // Submits queued commands without waiting for the GPU to finish them.
  virtual void STDMETHODCALLTYPE Flush() = 0;
  virtual D3D11_DEVICE_CONTEXT_TYPE STDMETHODCALLTYPE GetType() = 0;
  virtual UINT STDMETHODCALLTYPE GetContextFlags() = 0;
  virtual HRESULT STDMETHODCALLTYPE FinishCommandList(BOOL restoreDeferredContextState,
                                                      ID3D11CommandList** commandList) = 0;

protected:
  ~ID3D11DeviceContext() = default;
};

// Creation only; nothing made here affects drawing until the context binds it. Successful calls
// return an object with a reference that belongs to the caller, which is what the models give back
// in ShutdownModelBuffers.
struct ID3D11Device : IUnknown {
  // initialData may be null, which leaves the contents undefined, except for IMMUTABLE usage.
  virtual HRESULT STDMETHODCALLTYPE CreateBuffer(const D3D11_BUFFER_DESC* desc,
                                                 const D3D11_SUBRESOURCE_DATA* initialData,
                                                 ID3D11Buffer** buffer) = 0;
  // For a texture with several levels or slices, initialData points to an array with one entry per
  // subresource, in the order D3D11CalcSubresource counts them.
  virtual HRESULT STDMETHODCALLTYPE CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc,
                                                    const D3D11_SUBRESOURCE_DATA* initialData,
                                                    ID3D11Texture2D** texture) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                           ID3D11ShaderResourceView** view) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                         ID3D11RenderTargetView** view) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                         ID3D11DepthStencilView** view) = 0;
  // The elements are checked against the input signature in the vertex shader's bytecode, so the
  // compiled blob must be kept until this call is done, even if the shader object already exists.
  virtual HRESULT STDMETHODCALLTYPE
  CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* inputElementDescs, UINT numElements,
                    const void* shaderBytecodeWithInputSignature, SIZE_T bytecodeLength,
                    ID3D11InputLayout** inputLayout) = 0;
  // Takes the compiled program and its length in bytes, as a blob from D3DX11CompileFromFileW
  // provides them; classLinkage is null.
  virtual HRESULT STDMETHODCALLTYPE CreateVertexShader(const void* shaderBytecode,
                                                       SIZE_T bytecodeLength,
                                                       ID3D11ClassLinkage* classLinkage,
                                                       ID3D11VertexShader** shader) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreatePixelShader(const void* shaderBytecode,
                                                      SIZE_T bytecodeLength,
                                                      ID3D11ClassLinkage* classLinkage,
                                                      ID3D11PixelShader** shader) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateBlendState(const D3D11_BLEND_DESC* desc,
                                                     ID3D11BlendState** state) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc,
                                                            ID3D11DepthStencilState** state) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc,
                                                          ID3D11RasterizerState** state) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateSamplerState(const D3D11_SAMPLER_DESC* desc,
                                                       ID3D11SamplerState** state) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateQuery(const D3D11_QUERY_DESC* desc,
                                                ID3D11Query** query) = 0;
  // Accepts only the predicate kinds of query, OCCLUSION_PREDICATE and the SO_OVERFLOW_PREDICATE
  // ones.
  virtual HRESULT STDMETHODCALLTYPE CreatePredicate(const D3D11_QUERY_DESC* desc,
                                                    ID3D11Predicate** predicate) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateDeferredContext(UINT contextFlags,
                                                          ID3D11DeviceContext** context) = 0;
  virtual HRESULT STDMETHODCALLTYPE CheckFormatSupport(DXGI_FORMAT format, UINT* formatSupport) = 0;
  // A returned level count of 0 means the format cannot be used with that sample count; otherwise
  // valid qualities run from 0 to the count minus 1.
  virtual HRESULT STDMETHODCALLTYPE CheckMultisampleQualityLevels(DXGI_FORMAT format,
                                                                  UINT sampleCount,
                                                                  UINT* numQualityLevels) = 0;
  // The untyped pointer is checked only through its size, so pass sizeof of the structure that
  // belongs to the feature.
  virtual HRESULT STDMETHODCALLTYPE CheckFeatureSupport(D3D11_FEATURE feature,
                                                        void* featureSupportData,
                                                        UINT featureSupportDataSize) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* dataSize, void* data) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT dataSize,
                                                   const void* data) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* data) = 0;
  virtual D3D_FEATURE_LEVEL STDMETHODCALLTYPE GetFeatureLevel() = 0;
  virtual UINT STDMETHODCALLTYPE GetCreationFlags() = 0;
  // Explains a lost device: once a call has reported DXGI_ERROR_DEVICE_REMOVED, this gives the
  // cause, while S_OK means the device still works.
  virtual HRESULT STDMETHODCALLTYPE GetDeviceRemovedReason() = 0;
  // There is one immediate context per device, and the call returns that one with a reference
  // added, so repeated calls need as many Releases.
  virtual void STDMETHODCALLTYPE GetImmediateContext(ID3D11DeviceContext** context) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetExceptionMode(UINT raiseFlags) = 0;

protected:
  ~ID3D11Device() = default;
};

// An explicit adapter goes with D3D_DRIVER_TYPE_UNKNOWN; naming a hardware type as well is refused
// as an invalid argument. Feature levels are tried in the order given, so the most capable one
// belongs first, and featureLevel reports which was obtained.
HRESULT WINAPI D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType,
                                 HMODULE software, UINT flags,
                                 const D3D_FEATURE_LEVEL* featureLevels, UINT numFeatureLevels,
                                 UINT sdkVersion, ID3D11Device** device,
                                 D3D_FEATURE_LEVEL* featureLevel,
                                 ID3D11DeviceContext** immediateContext);
// D3D11CreateDevice, then a swap chain for the device from its adapter's
// factory.
HRESULT WINAPI D3D11CreateDeviceAndSwapChain(
    IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, HMODULE software, UINT flags,
    const D3D_FEATURE_LEVEL* featureLevels, UINT numFeatureLevels, UINT sdkVersion,
    const DXGI_SWAP_CHAIN_DESC* swapChainDesc, IDXGISwapChain** swapChain, ID3D11Device** device,
    D3D_FEATURE_LEVEL* featureLevel, ID3D11DeviceContext** immediateContext);

// The index of a mip level of an array slice, as subresources are counted.
inline UINT D3D11CalcSubresource(UINT mipSlice, UINT arraySlice, UINT mipLevels) {
  // Mip levels of one slice lie next to each other: with 4 levels, mip 1 of slice 2 is 1 + 2 * 4 =
  // 9. mipLevels must be the texture's actual count, not the 0 that asks for a full chain at
  // creation, or different slices would share an index.
  return mipSlice + arraySlice * mipLevels;
}
