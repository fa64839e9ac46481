#pragma once

#include <windows.h>

// Where DXTraceW tells a watcher (the tests' trace seam) about each trace
// before writing it. Null means nobody watches.
typedef void (*TraceObserver)(const char* file, DWORD line, HRESULT result, const WCHAR* text,
                              BOOL showMessageBox);

void SetTraceObserver(TraceObserver observer);
