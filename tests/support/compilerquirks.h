#pragma once

// Where the HLSL compiler of the Windows build under Wine (Wine's own
// d3dcompiler_47, whichever d3d11 runs) departs from the documented
// behaviour: each place asks for the quirk by name. Never true on Windows
// or on Linux.

// Wine's compiler ignores D3DCOMPILE_PACK_MATRIX_ROW_MAJOR (the pragma
// works).
bool WineCompilerIgnoresPackMatrixFlags();
// Wine's compiler ignores D3DCOMPILE_WARNINGS_ARE_ERRORS.
bool WineCompilerIgnoresWarningsAsErrors();
