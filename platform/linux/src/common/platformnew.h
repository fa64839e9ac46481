#pragma once

#include <cstddef>

// The platform's own allocations: new (OrNull) Type(...) gives null when
// memory runs out, as new (OrNull) does, but apart from the program's
// nothrow allocations, which the program's tests count and fail on their
// own. The memory comes from the ordinary operator new, where the platform's
// tests fail it.
struct OrNullTag {};
inline constexpr OrNullTag OrNull{};

void* operator new(std::size_t size, OrNullTag) noexcept;
// Frees the memory when the constructor throws.
void operator delete(void* memory, OrNullTag) noexcept;
