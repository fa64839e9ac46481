/*
 * Supplies two bounds-checked Windows string functions on top of the standard C library, reporting
 * errors as errno values. A result that does not fit leaves an empty string, except that
 * wcstombs_s cuts it short when count is _TRUNCATE.
 */
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>

errno_t wcstombs_s(size_t* converted, char* destination, size_t size, const wchar_t* source,
                   size_t count) {
  if (converted != nullptr) {
    *converted = 0;
  }
  if ((destination == nullptr && size != 0) || (destination != nullptr && size == 0) ||
      source == nullptr) {
    return EINVAL;
  }
  // With no destination only the size the result needs is asked for.
  const bool measuring = destination == nullptr;
  const bool truncating = count == _TRUNCATE;
  std::mbstate_t state{};
  size_t written = 0;
  bool cut = false;
  for (size_t index = 0; (truncating || index < count) && source[index] != L'\0'; index++) {
    char bytes[MB_LEN_MAX];
    const size_t length = std::wcrtomb(bytes, source[index], &state);
    if (length == static_cast<size_t>(-1)) {
      if (!measuring) {
        destination[0] = '\0';
      }
      return EILSEQ;
    }
    // The extra byte is for the terminator. With size 4 a third one-byte character fits (2 + 1 + 1
    // = 4) and a fourth does not (3 + 1 + 1 = 5). The whole character is tested, so a cut never
    // splits one.
    if (!measuring && written + length + 1 > size) {
      if (truncating) {
        cut = true;
        break;
      }
      destination[0] = '\0';
      return ERANGE;
    }
    if (!measuring) {
      std::memcpy(destination + written, bytes, length);
    }
    written += length;
  }
  if (!measuring) {
    destination[written] = '\0';
  }
  // The count includes the terminator: "abc" gives 4.
  if (converted != nullptr) {
    *converted = written + 1;
  }
  return cut ? STRUNCATE : 0;
}

errno_t strcpy_s(char* destination, rsize_t size, const char* source) {
  if (destination == nullptr || size == 0) {
    return EINVAL;
  }
  if (source == nullptr) {
    destination[0] = '\0';
    return EINVAL;
  }
  const size_t length = std::strlen(source);
  if (length + 1 > size) {
    destination[0] = '\0';
    return ERANGE;
  }
  std::memcpy(destination, source, length + 1);
  return 0;
}
