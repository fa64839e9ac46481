/*
 * Folds Vulkan result codes into three HRESULTs; even positive codes such as VK_INCOMPLETE become
 * E_FAIL.
 */
#include "gpuresult.h"

#include <vulkan/vulkan.h>

[[gnu::hot]] HRESULT FromVulkan(int result) {
  switch (result) {
    case VK_SUCCESS:
      return S_OK;
    case VK_ERROR_OUT_OF_HOST_MEMORY:
    case VK_ERROR_OUT_OF_DEVICE_MEMORY:
    case VK_ERROR_TOO_MANY_OBJECTS:
      return E_OUTOFMEMORY;
    default:
      return E_FAIL;
  }
}
