#pragma once

#include <windows.h>

// Turns a Vulkan failure into the HRESULT the API returns.
HRESULT FromVulkan(int result);
