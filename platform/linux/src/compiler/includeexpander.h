#pragma once

#include <string>

#include <d3dcommon.h>

// Puts the files a source includes in place of its #include lines, opened
// through the program's ID3DInclude (or the standard file include), before
// the source goes to the compiler program: the handler lives in the
// caller's process. #line lines keep the compiler's messages pointing at
// the right file and line. An #include inside a block left out by #if is
// opened all the same.
class IncludeExpander {
public:
  // folder is where the standard include looks for files the main source
  // names ("" for the current folder). On failure *failure says which file
  // could not be opened and the source is left half done.
  static bool Expand(ID3DInclude* include, const std::string& folder, const std::string& name,
                     std::string& source, std::string& failure);
};
