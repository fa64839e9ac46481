#pragma once

// True when the Windows build runs under Wine, for the few places where
// Wine's Direct3D 11 is known to differ from the documented behaviour. Always
// false on the Linux build.
bool RunningUnderWine();
