#pragma once

// Makes a throwing allocation (plain new, and the standard containers) of
// this executable's own code fail with std::bad_alloc, as it would when
// memory runs out.
namespace failingnew {

// Fails the nth such allocation of the calling thread (1 = the next),
// counted from now.
void Fail(int nth);
// Whether it has failed yet.
bool Failed();
void Stop();

}  // namespace failingnew
