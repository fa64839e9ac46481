// The suite names the Direct3D 11 it runs against wherever implementations
// depart from the documentation, so that name must be right: under Wine it
// is the one the run asked wine-run.sh for (ENGINE_WINE_D3D11).

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "d3d11implementation.h"

namespace {

D3D11Implementation Expected() {
#ifdef _WIN32
  const char* asked = std::getenv("ENGINE_WINE_D3D11");
  if (!asked) return D3D11Implementation::Windows;
  if (std::strcmp(asked, "dxvk") == 0) return D3D11Implementation::Dxvk;
  if (std::strcmp(asked, "wined3d") == 0) return D3D11Implementation::WineD3D11;
  ADD_FAILURE() << "ENGINE_WINE_D3D11 is " << asked << ", not wined3d or dxvk.";
  return D3D11Implementation::OtherUnderWine;
#else
  return D3D11Implementation::LinuxPlatform;
#endif
}

TEST(D3D11Implementation, IsTheOneTheRunAskedFor) {
  const D3D11Implementation expected = Expected();
  const D3D11Implementation found = CurrentD3D11();
  EXPECT_EQ(found, expected) << "Found " << D3D11ImplementationName(found) << ", expected "
                             << D3D11ImplementationName(expected) << ".";
}

}  // namespace
