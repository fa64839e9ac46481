#pragma once

// The Win32 subset the system uses, declared for Linux. System code includes
// <windows.h> on both builds; on Windows it gets the SDK's header instead.

#include "win32/basetypes.h"
#include "win32/errors.h"
#include "win32/kernel32.h"
#include "win32/libloader.h"
#include "win32/debugoutput.h"
#include "win32/gdi32.h"
#include "win32/user32.h"
#include "win32/com.h"
#include "win32/securecrt.h"
