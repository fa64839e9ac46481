/*
 * Translates between the seam's public structs and the platform's own. A VirtualDisplay is copied
 * field by field into DisplayOverride, while swap chains, window associations and shown frames
 * come back out of PresentRecord. Frame keeping and pacing are switches in PresentOptions, so no
 * state is held here.
 */
#include <platformtest/displayseam.h>

#include "dxgi/displayoverride.h"
#include "dxgi/presentoptions.h"
#include "dxgi/presentrecord.h"

namespace platformtest {

void UseVirtualDisplay(const VirtualDisplay& display) {
  DisplayOverride::Display made;
  made.modes = display.modes;
  made.refreshRate = display.refreshRate;
  made.adapterDescription = display.adapterDescription;
  made.dedicatedVideoMemory = display.dedicatedVideoMemory;
  DisplayOverride::Use(made);
}

void UseRealDisplay() {
  DisplayOverride::Clear();
}

std::vector<DXGI_SWAP_CHAIN_DESC> CreatedSwapChains() {
  return PresentRecord::SwapChainsAsked();
}

std::vector<WindowAssociation> WindowAssociations() {
  std::vector<WindowAssociation> made;
  // PresentRecord has its own association type, so each entry is rebuilt as the public struct, in
  // the same order.
  for (const PresentRecord::Association& association : PresentRecord::AssociationsAsked()) {
    made.push_back({association.window, association.flags});
  }
  return made;
}

void ClearSwapChainRecord() {
  PresentRecord::ClearSwapChains();
}

bool LastPresentedFrame(HWND window, PresentedFrame* frame) {
  PresentRecord::Frame shown;
  if (!PresentRecord::LastShown(window, &shown)) {
    return false;
  }
  // A null frame is allowed: the caller then learns only whether anything was presented.
  if (frame != nullptr) {
    frame->width = shown.width;
    frame->height = shown.height;
    frame->syncInterval = shown.syncInterval;
    // shown is local and not used again, so its pixels are moved out instead of copied.
    frame->pixels = std::move(shown.pixels);
  }
  return true;
}

long PresentCount() {
  return PresentRecord::Presents();
}

void KeepPresentedFrames(bool keep) {
  PresentOptions::KeepFrames(keep);
}

void PacePresents(bool pace) {
  PresentOptions::Pace(pace);
}

}  // namespace platformtest
