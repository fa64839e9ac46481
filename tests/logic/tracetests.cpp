/*
 * Checks what DXTraceW does with a failed result: it returns the result unchanged, writes one line
 * to the debug output and, when asked, shows a message box with the same facts. The fixture
 * captures boxes, debug output and traces before each test, so the tests read back text instead of
 * opening windows. The last test looks up error names directly, without the fixture.
 */
#include <dxerr.h>

#include <gtest/gtest.h>
#include <platformtest/traceseam.h>
#include <platformtest/windowseam.h>

namespace {

class TraceTest : public ::testing::Test {
protected:
  void SetUp() override {
    platformtest::CaptureMessageBoxes();
    platformtest::CaptureDebugOutput();
    platformtest::CaptureTraces();
  }
  // Ends the captures even after a failed assertion, so that later tests start without them.
  void TearDown() override {
    platformtest::StopCapturingTraces();
    platformtest::RestoreWindowSeams();
  }
};

struct TraceCase {
  HRESULT result;
  const wchar_t* code;
};

TEST_F(TraceTest, WritesOneLineWithFileLineCodeNameAndText) {
  const TraceCase cases[] = {
      {static_cast<HRESULT>(0x8007000Eu), L"0x8007000E (E_OUTOFMEMORY)"},
      {static_cast<HRESULT>(0x887A0002u), L"0x887A0002 (DXGI_ERROR_NOT_FOUND)"},
      {static_cast<HRESULT>(0x80070057u), L"0x80070057 (E_INVALIDARG)"},
      {static_cast<HRESULT>(0x80004005u), L"0x80004005 (E_FAIL)"},
      {static_cast<HRESULT>(0x887C0001u),
       L"0x887C0001 (D3D11_ERROR_TOO_MANY_UNIQUE_STATE_OBJECTS)"},
      {static_cast<HRESULT>(0x8BADF00Du), L"0x8BADF00D (unknown)"},
  };
  for (const TraceCase& c : cases) {
    // Starts the capture afresh for each case, since the comparison below is with the whole output
    // and earlier lines would break it.
    platformtest::CaptureDebugOutput();
    EXPECT_EQ(DXTraceW("d3dclass/d3dclass.cpp", 42, c.result, L"result", FALSE), c.result);
    EXPECT_EQ(platformtest::CapturedDebugOutput(),
              std::wstring(L"d3dclass/d3dclass.cpp(42): ") + c.code + L": result\n");
  }
  // Every case passed FALSE, so no box may have appeared.
  EXPECT_TRUE(platformtest::CapturedMessageBoxes().empty());
}

TEST_F(TraceTest, ShowsTheSameFactsInABoxWhenAsked) {
  DXTraceW("scene/graphicsclass.cpp", 7, static_cast<HRESULT>(0x887A0001u), L"result", TRUE);
  const auto boxes = platformtest::CapturedMessageBoxes();
  // Fatal, because the lines below index the first box.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            L"File: scene/graphicsclass.cpp\nLine: 7\n"
            L"Error: 0x887A0001 (DXGI_ERROR_INVALID_CALL)\nCalling: result");
  EXPECT_EQ(boxes[0].caption, L"Unexpected error");
  EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_EQ(platformtest::CapturedDebugOutput(),
            L"scene/graphicsclass.cpp(7): 0x887A0001 (DXGI_ERROR_INVALID_CALL): result\n");
}

TEST_F(TraceTest, SeamRecordsEachCallAsGiven) {
  DXTraceW("a.cpp", 1, E_FAIL, L"first", TRUE);
  // The null text is recorded as an empty string, and the written line ends right after the colon
  // and space.
  DXTraceW("b.cpp", 2, E_INVALIDARG, nullptr, FALSE);
  const auto traces = platformtest::CapturedTraces();
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0].file, "a.cpp");
  EXPECT_EQ(traces[0].line, 1u);
  EXPECT_EQ(traces[0].result, E_FAIL);
  EXPECT_EQ(traces[0].text, L"first");
  EXPECT_EQ(traces[0].showMessageBox, TRUE);
  EXPECT_EQ(traces[1].file, "b.cpp");
  EXPECT_EQ(traces[1].result, E_INVALIDARG);
  EXPECT_EQ(traces[1].text, L"");
  EXPECT_EQ(traces[1].showMessageBox, FALSE);
  // Null texts and files are written as nothing rather than crashing.
  EXPECT_NE(platformtest::CapturedDebugOutput().find(L"b.cpp(2): 0x80070057 (E_INVALIDARG): \n"),
            std::wstring::npos);
}

TEST_F(TraceTest, PathsInUtf8AreWidened) {
  // The bytes C3 A9 are U+00E9 and E2 82 AC are U+20AC; widening byte by byte would give five
  // characters instead of two.
  DXTraceW("caf\xC3\xA9/\xE2\x82\xAC.cpp", 3, E_FAIL, L"result", FALSE);
  EXPECT_EQ(platformtest::CapturedDebugOutput(),
            L"caf\u00E9/\u20AC.cpp(3): 0x80004005 (E_FAIL): result\n");
}

TEST(ErrorNames, KnownAndUnknownCodes) {
  EXPECT_STREQ(DXGetErrorStringW(S_OK), L"S_OK");
  EXPECT_STREQ(DXGetErrorStringW(static_cast<HRESULT>(0x887A0003u)), L"DXGI_ERROR_MORE_DATA");
  EXPECT_STREQ(DXGetErrorStringW(static_cast<HRESULT>(0x80070002u)), L"ERROR_FILE_NOT_FOUND");
  // An unknown code yields a null pointer, not a text; the "(unknown)" in the trace line is a
  // substitute for it.
  EXPECT_EQ(DXGetErrorStringW(static_cast<HRESULT>(0x12345678u)), nullptr);
}

}  // namespace
