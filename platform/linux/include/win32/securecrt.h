#pragma once

// The C run time's bounds-checked string copies that Windows programs use.
// They report errors by result instead of overrunning: the destination is
// left empty on every failure.

#include <stddef.h>
#include <wchar.h>

typedef int errno_t;
typedef size_t rsize_t;

// As a count: convert as much as fits instead of failing.
#define _TRUNCATE (static_cast<size_t>(-1))
// The result when _TRUNCATE cut the text short.
#define STRUNCATE 80

// Converts at most count wide characters of source (fewer when a zero comes
// first) in the current locale; *converted counts the bytes written,
// terminating zero included. EINVAL for bad pointers, ERANGE when the result
// does not fit in size bytes, EILSEQ when a character has no encoding, STRUNCATE when
// _TRUNCATE cut the text short.
errno_t wcstombs_s(size_t* converted, char* destination, size_t size, const wchar_t* source,
                   size_t count);

// Copies source with its terminating zero; EINVAL for null pointers, ERANGE
// when it does not fit in size bytes.
errno_t strcpy_s(char* destination, rsize_t size, const char* source);
