#pragma once

#include <windows.h>
#include <d3dcommon.h>

// What both shader classes do with the blobs of their compiles, written once
// so that the two classes cannot drift apart.

// Writes the messages of a failed compile to "shader-error.txt" in the
// working directory as a text file, byte for byte, releases the blob, and
// shows the box owned by window and titled with the source's name that
// points the user to the file. When the file cannot be written the box says
// so and carries the messages itself.
void ShowShaderErrorMessage(ID3D10Blob* errorMessage, HWND window, const WCHAR* shaderFilename);

// Releases a blob, if there is one, and forgets it.
void ReleaseBlob(ID3D10Blob*& blob);
