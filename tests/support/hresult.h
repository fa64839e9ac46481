#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

// "hr 0x80070057", for failure messages.
std::string HrText(HRESULT hr);

// For ASSERT_TRUE(Succeeded(device->CreateBuffer(...))): the failure names
// the HRESULT.
::testing::AssertionResult Succeeded(HRESULT hr);
