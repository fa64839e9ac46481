/*
 * Keeps what was asked of swap chains and the latest frame of each window in one process-wide
 * state. Each function here takes that state's lock for its whole body, and readers get copies, so
 * callers hold no reference into it. Requests are kept only once ClearSwapChains has run; frames
 * are kept from the start.
 */
#include "presentrecord.h"

#include <map>
#include <mutex>

namespace {

struct State {
  std::mutex lock;
  // Off until a test first clears the record: the viewer resizes for as
  // long as it runs, and nothing reads what it asked for.
  bool recordingAsked = false;
  std::vector<DXGI_SWAP_CHAIN_DESC> asked;
  std::vector<PresentRecord::Association> associations;
  std::map<HWND, PresentRecord::Frame> shown;
};

State& Shared() {
  // Built on the first call, which C++ makes safe between threads.
  static State state;
  return state;
}

}  // namespace

void PresentRecord::SwapChainAsked(const DXGI_SWAP_CHAIN_DESC& desc) {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  if (state.recordingAsked) {
    state.asked.push_back(desc);
  }
}

std::vector<DXGI_SWAP_CHAIN_DESC> PresentRecord::SwapChainsAsked() {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.asked;
}

void PresentRecord::AssociationAsked(HWND window, UINT flags) {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  if (state.recordingAsked) {
    state.associations.push_back({window, flags});
  }
}

std::vector<PresentRecord::Association> PresentRecord::AssociationsAsked() {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.associations;
}

void PresentRecord::ClearSwapChains() {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  state.asked.clear();
  state.associations.clear();
  // Recording stays on from here; the frames in shown are left alone.
  state.recordingAsked = true;
}

void PresentRecord::Shown(HWND window, Frame frame) {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  // Replaces the window's earlier frame, so memory grows with windows, not with presents.
  state.shown[window] = std::move(frame);
}

bool PresentRecord::LastShown(HWND window, Frame* frame) {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  auto found = state.shown.find(window);
  if (found == state.shown.end()) {
    return false;
  }
  // A null frame just asks whether the window has shown anything.
  if (frame != nullptr) {
    *frame = found->second;
  }
  return true;
}

void PresentRecord::Forget(HWND window) {
  State& state = Shared();
  std::lock_guard<std::mutex> hold(state.lock);
  // Erasing a window that has no frame does nothing.
  state.shown.erase(window);
}
