/*
 * Runs wcstombs_s and strcpy_s over inputs on both sides of their limits. What fits returns 0,
 * what does not returns an error and leaves an empty string, and _TRUNCATE keeps the leading part
 * with its own result code. The conversions assume the C locale, where the table's Chinese
 * character has no encoding.
 */
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

// The bounds-checked copies as the C run time gives them: on Windows (and
// under Wine) the system's, on Linux the platform's, against the same cases.
namespace {

// STRUNCATE, which not every build's errno.h spells.
const errno_t truncated = 80;

struct ConversionCase {
  const char* what;
  std::wstring source;
  // The destination size told to the call; it must not exceed the 256 bytes the test really
  // provides.
  size_t size;
  size_t count;
  errno_t result;
  std::string converted;
};

TEST(SecureCrt, WcstombsSConvertsWhatFitsAndEmptiesTheRest) {
  const ConversionCase cases[] = {
      {"plain", L"Adapter", 128, 128, 0, "Adapter"},
      {"127 characters fill 128 bytes", std::wstring(127, L'a'), 128, 128, 0,
       std::string(127, 'a')},
      {"128 characters leave no room for the zero", std::wstring(128, L'b'), 128, 128, ERANGE, ""},
      {"count stops early", L"Adapter", 128, 3, 0, "Ada"},
      {"truncating keeps what fits", L"Adapter", 4, _TRUNCATE, truncated, "Ada"},
      {"no encoding in the C locale", L"GPU \u4E2D", 128, 128, EILSEQ, ""},
      {"empty", L"", 128, 128, 0, ""},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.what);
    char destination[256];
    // With no zero byte beforehand, the string can end only where the call wrote its terminator.
    std::memset(destination, 'x', sizeof destination);
    size_t converted = 12345;
    EXPECT_EQ(wcstombs_s(&converted, destination, c.size, c.source.c_str(), c.count), c.result);
    EXPECT_EQ(std::string(destination), c.converted);
    // The count includes the terminating zero: "Ada" gives 4. After other errors it is not
    // checked.
    if (c.result == 0 || c.result == truncated) {
      EXPECT_EQ(converted, c.converted.size() + 1);
    }
  }
}

TEST(SecureCrt, WcstombsSMeasuresWithoutADestination) {
  size_t needed = 0;
  // Seven characters and the zero make 8.
  EXPECT_EQ(wcstombs_s(&needed, nullptr, 0, L"Adapter", 128), 0);
  EXPECT_EQ(needed, 8u);
}

TEST(SecureCrt, StrcpySCopiesOrEmpties) {
  char destination[8];
  EXPECT_EQ(strcpy_s(destination, sizeof destination, "1234567"), 0);
  EXPECT_STREQ(destination, "1234567");
  EXPECT_EQ(strcpy_s(destination, sizeof destination, "12345678"), ERANGE);
  EXPECT_STREQ(destination, "");
  EXPECT_EQ(strcpy_s(destination, sizeof destination, ""), 0);
  EXPECT_STREQ(destination, "");
}

}  // namespace
