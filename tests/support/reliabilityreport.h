#pragma once

#include <string>

// Figures the reliability tests hand to the run's summary: each call adds
// one line to the file ENGINE_RELIABILITY_REPORT names (nothing when it is
// unset), so tests in separate processes can all contribute. The summary
// adds up counts of the same name and keeps the largest of maxima.
void ReportCount(const std::string& name, long count);
void ReportMaximum(const std::string& name, long value);
