#pragma once

// The little of the graphics device interface (gdi32) the system touches:
// stock objects and the display-mode record.

#include "basetypes.h"

typedef HANDLE HGDIOBJ;
ENGINE_DECLARE_HANDLE(HBRUSH);

#define WHITE_BRUSH 0
#define GRAY_BRUSH 2
#define BLACK_BRUSH 4
#define NULL_BRUSH 5

HGDIOBJ WINAPI GetStockObject(int object);

typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL;

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

#define DM_BITSPERPEL 0x00040000L
#define DM_PELSWIDTH 0x00080000L
#define DM_PELSHEIGHT 0x00100000L
#define DM_DISPLAYFREQUENCY 0x00400000L

// A display or printer mode. Only the display members are used here; the
// rest keep the documented layout, 220 bytes. Its names are UTF-16 as on
// Windows: Linux's wchar_t has 32 bits.
typedef struct _devicemodeW {
  char16_t dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  union {
    struct {
      std::int16_t dmOrientation;
      std::int16_t dmPaperSize;
      std::int16_t dmPaperLength;
      std::int16_t dmPaperWidth;
      std::int16_t dmScale;
      std::int16_t dmCopies;
      std::int16_t dmDefaultSource;
      std::int16_t dmPrintQuality;
    };
    struct {
      POINTL dmPosition;
      DWORD dmDisplayOrientation;
      DWORD dmDisplayFixedOutput;
    };
  };
  std::int16_t dmColor;
  std::int16_t dmDuplex;
  std::int16_t dmYResolution;
  std::int16_t dmTTOption;
  std::int16_t dmCollate;
  char16_t dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  union {
    DWORD dmDisplayFlags;
    DWORD dmNup;
  };
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
} DEVMODEW;

static_assert(sizeof(DEVMODEW) == 220, "DEVMODEW has its Windows size");
