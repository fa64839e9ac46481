#pragma once

#include <cstddef>
#include <string>

// What both shader classes do with the messages of a failed compile: keep
// them in "shader-error.txt" in the working directory and word the box that
// points the user there.

// Replaces "shader-error.txt" with exactly the size bytes at messages, as a
// text file, and returns the text for the box. When the file cannot be
// written the text says so and carries the messages itself, so that the
// user still learns what the compiler said.
std::wstring WriteShaderErrorFile(const char* messages, std::size_t size);
