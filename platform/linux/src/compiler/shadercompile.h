#pragma once

#include <string>

#include <d3dcommon.h>

// What D3DCompile, D3DCompileFromFile and D3DX11CompileFromFileW share:
// the profile and flags checked, included files put in place, matrix
// packing and defines passed on, and the source compiled in the compiler
// program. A profile or flag that Direct3D has and this platform does not
// compile answers E_NOTIMPL with a message saying so.
class ShaderCompile {
public:
  // name names the source in messages; folder is where the standard file
  // include looks first ("" for the current folder).
  static HRESULT FromText(std::string source, const std::string& name, const std::string& folder,
                          const D3D_SHADER_MACRO* defines, ID3DInclude* include,
                          const char* entryPoint, const char* profile, UINT flags1, UINT flags2,
                          ID3D10Blob** code, ID3D10Blob** messages);

  // The file at path (either slash), read whole; a file that cannot be
  // read answers as Windows does, without messages.
  static HRESULT FromFile(std::string path, const D3D_SHADER_MACRO* defines, ID3DInclude* include,
                          const char* entryPoint, const char* profile, UINT flags1, UINT flags2,
                          ID3D10Blob** code, ID3D10Blob** messages);
};
