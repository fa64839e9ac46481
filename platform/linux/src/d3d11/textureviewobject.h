#pragma once

#include <memory>

#include "common/debugreport.h"
#include "common/platformnew.h"
#include "vulkan/gpucommands.h"
#include "vulkan/gpuimage.h"
#include "d3d11texture2d.h"
#include "devicechild.h"
#include "deviceservices.h"
#include "textureview.h"

// What render-target and depth-stencil views are: a device child that sees
// a range of one mip level of a 2-D texture and holds a reference to it.
// Derived, the class that derives from it, gives BindFlag, the Single,
// Array, Multisampled and MultisampledArray dimensions, and Check for what its kind refuses beyond
// the range. Its destructor releases its private reference to the texture.
template <typename Interface, typename Derived, typename Desc>
class TextureViewObject : public DeviceChild<Interface> {
public:
  // A null view only checks and answers S_FALSE.
  static HRESULT Create(DeviceServices* device, ID3D11Resource* resource, const Desc* requested,
                        Derived** result) {
    D3D11Texture2D* texture = ViewedTexture(resource, Derived::BindFlag);
    if (texture == nullptr) {
      DebugReport::Refused(device->Debug(), Derived::Call,
                           "pResource is not a 2-D texture bound as this view's kind");
      return E_INVALIDARG;
    }
    Desc desc;
    TextureViewRange range;
    const char* rule = nullptr;
    HRESULT hr = DescribeTextureView(texture->Desc(), requested, Derived::Single, Derived::Array,
                                     Derived::Multisampled, Derived::MultisampledArray, &desc,
                                     &range, &rule);
    if (SUCCEEDED(hr)) {
      hr = Derived::Check(desc, &rule);
    }
    if (FAILED(hr)) {
      DebugReport::Refused(device->Debug(), Derived::Call, rule);
    }
    if (FAILED(hr) || result == nullptr) {
      return FAILED(hr) ? hr : S_FALSE;
    }
    std::shared_ptr<GpuImageView> view;
    hr = CreateTextureView(device, *texture, desc.Format, range, &view);
    if (FAILED(hr)) {
      return hr;
    }
    Derived* made = new (OrNull) Derived(device);
    if (made == nullptr) {
      return E_OUTOFMEMORY;
    }
    made->texture = texture;
    // As in Direct3D, the program's count of the texture leaves it out.
    texture->AddRefPrivate();
    made->desc = desc;
    made->view = std::move(view);
    *result = made;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return this->template QueryThis<ID3D11DeviceChild, ID3D11View>(riid, object);
  }
  void STDMETHODCALLTYPE GetResource(ID3D11Resource** resource) override {
    if (resource != nullptr) {
      texture->AddRef();
      *resource = texture;
    }
  }
  void STDMETHODCALLTYPE GetDesc(Desc* result) override {
    if (result != nullptr) {
      *result = desc;
    }
  }

  const std::shared_ptr<GpuImageView>& View() const { return view; }
  D3D11Texture2D& Texture() const { return *texture; }

protected:
  using DeviceChild<Interface>::DeviceChild;
  // Draws use the view without a reference of their own: the command stream
  // holds it while a recording that uses it may still run.
  ~TextureViewObject() override { this->Owner()->Commands().Release(std::move(view)); }

  D3D11Texture2D* texture = nullptr;

private:
  Desc desc{};
  std::shared_ptr<GpuImageView> view;
};
