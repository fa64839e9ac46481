#pragma once

// Makes an allocation with new (std::nothrow) yield nothing, as it would
// when memory runs out.
namespace allocationtest {

// Fails the nth nothrow allocation (1 = the next), counted from now.
void FailNothrowAllocation(int nth);
void StopFailingAllocations();

}  // namespace allocationtest
