#include <windows.h>
#include <d3dcommon.h>
#include <gtest/gtest.h>

// The same checks run against the Windows SDK's headers in the Windows build,
// so the Linux declarations are held to the real sizes and values.
namespace {

TEST(Win32Types, HaveTheirWindowsSizes) {
  EXPECT_EQ(sizeof(BYTE), 1u);
  EXPECT_EQ(sizeof(WORD), 2u);
  EXPECT_EQ(sizeof(DWORD), 4u);
  EXPECT_EQ(sizeof(LONG), 4u);
  EXPECT_EQ(sizeof(ULONG), 4u);
  EXPECT_EQ(sizeof(BOOL), 4u);
  EXPECT_EQ(sizeof(UINT), 4u);
  EXPECT_EQ(sizeof(HRESULT), 4u);
  EXPECT_EQ(sizeof(LONGLONG), 8u);
  EXPECT_EQ(sizeof(INT64), 8u);
  EXPECT_EQ(sizeof(LARGE_INTEGER), 8u);
  EXPECT_EQ(sizeof(WPARAM), sizeof(void*));
  EXPECT_EQ(sizeof(LPARAM), sizeof(void*));
  EXPECT_EQ(sizeof(LRESULT), sizeof(void*));
  EXPECT_EQ(sizeof(HWND), sizeof(void*));
  EXPECT_LT(static_cast<LONG>(-1), 0);
  EXPECT_GT(static_cast<DWORD>(-1), 0u);
}

TEST(Win32Types, LargeIntegerHalvesShareTheQuadPart) {
  LARGE_INTEGER value;
  value.QuadPart = 0x123456789abcdef0LL;
  EXPECT_EQ(value.LowPart, 0x9abcdef0u);
  EXPECT_EQ(value.HighPart, 0x12345678);
}

TEST(Win32Types, ResultCodesAndTheirTests) {
  struct Case {
    HRESULT result;
    DWORD bits;
    bool succeeded;
  };
  const Case cases[] = {
      {S_OK, 0x00000000u, true},           {S_FALSE, 0x00000001u, true},
      {E_NOTIMPL, 0x80004001u, false},     {E_NOINTERFACE, 0x80004002u, false},
      {E_POINTER, 0x80004003u, false},     {E_FAIL, 0x80004005u, false},
      {E_OUTOFMEMORY, 0x8007000Eu, false}, {E_INVALIDARG, 0x80070057u, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.bits);
    EXPECT_EQ(static_cast<DWORD>(c.result), c.bits);
    EXPECT_EQ(SUCCEEDED(c.result), c.succeeded);
    EXPECT_EQ(FAILED(c.result), !c.succeeded);
  }
}

}  // namespace

// The interface identities must carry the SDK's numbers: on Windows this
// compares ours with the SDK's own.
TEST(Win32Types, InterfaceIdsCarryTheDocumentedNumbers) {
  const GUID unknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  const GUID blob = {0x8BA5FB08, 0x5195, 0x40E2, {0xAC, 0x58, 0x0D, 0x98, 0x9C, 0x3A, 0x01, 0x02}};
  EXPECT_TRUE(IsEqualGUID(__uuidof(IUnknown), unknown));
  EXPECT_TRUE(IsEqualGUID(__uuidof(ID3D10Blob), blob));
  EXPECT_FALSE(IsEqualGUID(__uuidof(ID3D10Blob), unknown));
  EXPECT_EQ(sizeof(GUID), 16u);
}
