#pragma once

// Makes an allocation with new (std::nothrow) yield nothing, as it would
// when memory runs out.
namespace allocationtest {

// Fails the nth nothrow allocation (1 = the next) of the calling thread,
// counted from now.
void FailNothrowAllocation(int nth);
// Whether the allocation asked for has failed yet: false when the thread
// made fewer than nth since.
bool AllocationFailed();
void StopFailingAllocations();

// Counts the calling thread's nothrow allocations from now until
// StopFailingAllocations; a failure asked for meanwhile still happens.
void CountNothrowAllocations();
int CountedNothrowAllocations();

}  // namespace allocationtest
