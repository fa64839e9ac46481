#pragma once

#include <d3d11.h>

// Which Direct3D 11 the suite runs against, for the few places where one
// implementation departs from the documented behaviour: each such place
// asks for that implementation's quirk by name below, never "under Wine".
enum class D3D11Implementation {
  LinuxPlatform,  // this project's, on Linux
  Windows,        // Microsoft's
  WineD3D11,      // Wine's own d3d11, on wined3d
  Dxvk,           // DXVK's, under Wine
  OtherUnderWine  // any other d3d11.dll under Wine
};

// Found once from the module that provides d3d11 in this process (its
// version resource names the product).
D3D11Implementation CurrentD3D11();
const char* D3D11ImplementationName(D3D11Implementation implementation);

// Wine's own d3d11 maps a DXGI_FORMAT_D24_UNORM_S8_UINT staging texture as
// its OpenGL texture holds it: the depth in the high 24 bits and the stencil
// in the low 8, where Direct3D documents the depth low and the stencil high.
bool WineD3D11MapsD24S8DepthHigh();

// Wine's own d3d11 keeps no creation flags: GetCreationFlags answers 0.
bool WineD3D11KeepsNoCreationFlags();

// Wine's own d3d11 makes a blend state of any description: out-of-range
// factors and operations and colour factors for alpha, which Direct3D
// refuses, give a state.
bool WineD3D11ChecksNoBlendDescriptions();

// Wine's HLSL compiler (its d3dcompiler, whichever d3d11 runs) refuses
// SampleCmp and SampleCmpLevelZero on a SamplerComparisonState.
bool WineCompilerRefusesComparisonSampling();

// DXVK makes textures of some descriptions that Direct3D refuses as invalid:
// a cube whose ArraySize is not a multiple of 6, and a block-compressed
// texture whose top level is not a whole number of 4 x 4 blocks.
bool DxvkMakesTexturesOfInvalidShapes();

// DXVK makes a render-target view of a typeless texture without a view
// description, where Direct3D refuses it for want of a typed format.
bool DxvkMakesUntypedViewsOfTypelessTextures();

// Wine's own d3d11 gives an occlusion predicate 8 bytes of data and writes
// the sample count there, where Direct3D documents a BOOL; and a predicate
// that counted nothing never becomes ready.
bool WineD3D11PredicateHoldsTheCount();

// Wine's HLSL compiler (d3dcompiler_47 under Wine, whichever d3d11 runs)
// does not know SV_InstanceID.
bool WineCompilerLacksInstanceId();

// DXVK makes shader resource views whose mips, slices or dimension lie
// beyond their texture, which Direct3D refuses.
bool DxvkMakesViewsBeyondTheirTexture();

// DXVK makes blend states whose factors lie outside D3D11_BLEND.
bool DxvkMakesBlendStatesOfAnyFactor();

// DXVK keeps the last blend factor where OMSetBlendState is given none,
// where Direct3D reads back ones.
bool DxvkKeepsTheBlendFactorWhenGivenNone();

// DXVK resizes a swap chain's buffers while the program still holds one,
// where DXGI answers DXGI_ERROR_INVALID_CALL.
bool DxvkResizesBuffersThatAreHeld();

// DXVK reports D3D11_FORMAT_SUPPORT_MIP_AUTOGEN for integer formats and makes
// D3D11_RESOURCE_MISC_GENERATE_MIPS textures of them, which Direct3D refuses.
bool DxvkGeneratesMipsOfIntegerFormats();

// Wine's own d3d11 makes D3D11_RESOURCE_MISC_GENERATE_MIPS textures of
// integer formats, which Direct3D refuses.
bool WineD3D11MakesGeneratedMipsOfIntegerFormats();

// Wine's own d3d11 generates no mips through a cube view: GenerateMips
// leaves a cube's faces as they were.
bool WineD3D11GeneratesNoMipsThroughACubeView();

// Wine's own d3d11 generates the view's mips of every array slice of the
// texture, where Direct3D keeps to the view's slices.
bool WineD3D11GeneratesMipsOfEverySlice();

// DXVK answers CheckFormatSupport for DXGI_FORMAT_UNKNOWN with S_OK and the
// buffer uses (structured buffers have no format), where Direct3D answers
// E_FAIL and no support.
bool DxvkSupportsAFormatOfNothing();

// Wine's own d3d11 and DXVK make multisampled textures that Direct3D
// refuses: of more than one mip level, of staging usage, or with initial
// data.
bool WineD3D11AndDxvkCheckNoMultisampledTextures();

// DXVK makes multisampled textures of any SampleDesc.Quality, where
// Direct3D refuses one not below the count's quality levels.
bool DxvkChecksNoSampleQuality();

// Wine's own d3d11 and DXVK make render-target and depth-stencil views
// whose dimension is single-sampled on a multisampled texture, or
// multisampled on a single-sampled one.
bool WineD3D11AndDxvkCheckNoViewSampleCounts();

// Wine's own d3d11 and DXVK carry out a ResolveSubresource that Direct3D
// drops: through a format the textures do not have, between textures of
// two sizes, or from a single-sampled source.
bool WineD3D11AndDxvkResolveWhatTheyAreGiven();

// Wine's own d3d11 and DXVK draw lines on a multisampled target
// multisampled even where MultisampleEnable and AntialiasedLineEnable are
// both FALSE, which Direct3D documents as aliased lines.
bool WineD3D11AndDxvkDrawNoAliasedLines();

// Wine's own d3d11 tests no scissor where the rect is inverted (left past
// right or top past bottom): the draw keeps all of itself, where Direct3D
// keeps none of it.
bool WineD3D11IgnoresInvertedScissorRects();

// Mesa's llvmpipe (lavapipe in Vulkan, llvmpipe in OpenGL), whichever
// Direct3D 11 runs on it, draws an aliased line that goes up more than
// across (y-major, upwards on the screen) from its end: it lights the pixel
// of its last vertex and not the one of its first, where Direct3D's
// diamond-exit rule lights the first and not the last. True when device's
// adapter is llvmpipe.
bool LlvmpipeDrawsUpwardLinesFromTheirEnd(ID3D11Device* device);

// Mesa 25's llvmpipe lights the pixel of an upward line's first vertex as
// well as its last one, both as lavapipe's Bresenham lines (the Linux
// platform's aliased lines) and in OpenGL (Wine's own d3d11); Mesa 22's
// lights only the last. True where LlvmpipeDrawsUpwardLinesFromTheirEnd is,
// except under DXVK: that pixel may go either way.
bool LlvmpipeMayLightTheStartOfUpwardLines(ID3D11Device* device);

// DXVK draws aliased lines in Vulkan's default line mode rather than as
// Bresenham lines (the diamond-exit rule), and on llvmpipe that mode lights
// a line that goes left more than up or down (x-major, leftwards) from its
// end: the pixel of its last vertex and not the one of its first. True
// under DXVK when device's adapter is llvmpipe.
bool DxvkDrawsLeftwardLinesFromTheirEnd(ID3D11Device* device);

// DXVK on llvmpipe, which has no VK_EXT_depth_bias_control, biases a 24-bit
// depth buffer by twice Direct3D's unit (2^-24) for each unit of DepthBias.
bool DxvkDoublesDepthBiasOnLlvmpipe(ID3D11Device* device);

// Wine's own d3d11 keeps the predicate SetPredication is given but skips
// nothing for it: every draw, clear and copy is done.
bool WineD3D11IgnoresPredication();

// DXVK (without a configuration that asks for it) keeps the predicate
// SetPredication is given but skips nothing for it either.
bool DxvkIgnoresPredication();

// DXVK on llvmpipe now and then answers an occlusion query with S_OK and 0
// samples where the draws it spans passed the depth test (seen in about
// one run of the query cases in three, under load).
bool DxvkSometimesCountsNoSamples(ID3D11Device* device);

// Wine's own d3d11 answers CheckFormatSupport without
// D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET and _RESOLVE for formats
// whose 4x targets it makes and resolves.
bool WineD3D11ReportsNoMultisampleSupport();

// Wine's own d3d11 resolves the same slice of a multisampled array (the
// slice drawn last) whichever source subresource ResolveSubresource names.
bool WineD3D11ResolvesOneSliceOfAnArray();
