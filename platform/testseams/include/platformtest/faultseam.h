#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <windows.h>

// Makes named platform operations fail, and counts the platform's live COM
// objects. Linux build only: on Windows the platform is the system's own.
namespace platformtest {

// Fails the nth call (1 = the next) of operation, for instance
// "ID3D11Device::CreateBuffer", with result.
void FailCall(const std::string& operation, HRESULT result, int nth = 1);
// Fails the nth call of any operation that has a fault point.
void FailAnyCall(HRESULT result, int nth = 1);
// Disarms every fault and forgets the record.
void ClearFaults();
// From now on, names every operation with a fault point as it is called.
void RecordCalls();
std::vector<std::string> RecordedCalls();
// LiveObjectCount() as each recorded call began, in the same order: shows
// what was still alive when an operation started.
std::vector<long> LiveObjectsAtRecordedCalls();
// When each recorded call began, in the same order: shows where the time
// between two operations went.
std::vector<std::chrono::steady_clock::time_point> RecordedCallTimes();

// How many calls have been recorded since RecordCalls: the index of the
// next one.
size_t RecordedCallCount();
// Whether the calling thread is inside a platform call (its allocations
// there are the platform's own), outside the seams' own work.
bool InsidePlatformCall();

// COM objects created by the platform and not yet destroyed.
long LiveObjectCount();

}  // namespace platformtest
