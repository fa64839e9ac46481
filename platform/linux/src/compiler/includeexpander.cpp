/*
 * Expands a shader source line by line into a new text, recursing into the includes it finds.
 * Expand starts ExpandInto at depth 0 with the main source. Lines that IncludedName does not
 * recognise are copied, while an include line gives way to a #line directive, the expanded text of
 * the file and a second #line that returns to the including file. The output and the failure text
 * are shared by the levels of the recursion, and the first failure ends them all. The caller's
 * source is replaced only when the whole expansion succeeded.
 */
#include "includeexpander.h"

#include <d3dcompiler.h>

#include <vector>

#include "sourcefile.h"

namespace {

// Includes nest no deeper than this; deeper is taken for a file that
// includes itself.
const int DeepestNesting = 32;

// The standard file include: files by name, local ones first beside the
// file that includes them.
class StandardInclude {
public:
  bool Open(D3D_INCLUDE_TYPE, const std::string& name, const std::string& folder,
            std::string& text) {
    const bool absolute = !name.empty() && name[0] == '/';
    // Included files are refused as sources are (not regular, too large).
    std::string refusal;
    // A name that begins with a slash skips the folder; for others a miss beside the including
    // file falls back to the name as given. The include type is not looked at, so <name> is
    // searched for like "name".
    if (!absolute && !folder.empty() && SUCCEEDED(SourceFile::Read(folder + name, text, refusal))) {
      return true;
    }
    return SUCCEEDED(SourceFile::Read(name, text, refusal));
  }
};

// Keeps the slash, so that a name can be appended directly: "fx/light.h" gives "fx/", and
// "light.h" gives an empty folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The name in `#include "name"` or `#include <name>`, when line is one.
bool IncludedName(const std::string& line, std::string& name, D3D_INCLUDE_TYPE& type) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') {
    return false;
  }
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) {
    return false;
  }
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) {
    return false;
  }
  const char close = line[at] == '"' ? '"' : '>';
  const std::size_t end = line.find(close, at + 1);
  if (end == std::string::npos) {
    return false;
  }
  type = close == '"' ? D3D_INCLUDE_LOCAL : D3D_INCLUDE_SYSTEM;
  name = line.substr(at + 1, end - at - 1);
  return true;
}

std::string LineDirective(std::size_t line, const std::string& file) {
  return "#line " + std::to_string(line) + " \"" + file + "\"\n";
}

bool ExpandInto(ID3DInclude* include, const std::string& folder, const std::string& name,
                const std::string& source, const void* parentData, int depth, std::string& out,
                std::string& failure) {
  std::size_t lineNumber = 0;
  std::size_t at = 0;
  while (at < source.size()) {
    std::size_t end = source.find('\n', at);
    if (end == std::string::npos) {
      // A last line without a newline runs to the end of the source; it gets a newline in the
      // output.
      end = source.size();
    }
    const std::string line = source.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    std::string included;
    D3D_INCLUDE_TYPE type = D3D_INCLUDE_LOCAL;
    if (!IncludedName(line, included, type)) {
      out += line;
      out += '\n';
      continue;
    }
    if (depth >= DeepestNesting) {
      failure = name + "(" + std::to_string(lineNumber) + "): error: includes nest too deep at \"" +
                included + "\"";
      return false;
    }
    std::string text;
    const void* data = nullptr;
    if (include == D3D_COMPILE_STANDARD_FILE_INCLUDE) {
      StandardInclude standard;
      if (!standard.Open(type, included, folder, text)) {
        failure = name + "(" + std::to_string(lineNumber) +
                  "): error: cannot open include file \"" + included + "\"";
        return false;
      }
    } else {
      UINT bytes = 0;
      const HRESULT opened = include->Open(type, included.c_str(), parentData, &data, &bytes);
      if (FAILED(opened) || (data == nullptr && bytes != 0)) {
        failure = name + "(" + std::to_string(lineNumber) +
                  "): error: the include handler could not open \"" + included + "\"";
        return false;
      }
      text.assign(static_cast<const char*>(data), bytes);
    }
    out += LineDirective(1, included);
    // Names inside the included file are looked up beside it: folder "src/" and "fx/a.h" give
    // "src/fx/".
    const std::string innerFolder =
        included.find('/') == std::string::npos ? folder : folder + FolderOf(included);
    const bool expanded =
        ExpandInto(include, innerFolder, included, text, data, depth + 1, out, failure);
    // Closed only after the recursion, which hands data to the handler as parentData for the
    // includes inside, and before the test of expanded, so that a failed expansion closes it too.
    if (include != D3D_COMPILE_STANDARD_FILE_INCLUDE) {
      include->Close(data);
    }
    if (!expanded) {
      return false;
    }
    out += LineDirective(lineNumber + 1, name);
  }
  return true;
}

}  // namespace

bool IncludeExpander::Expand(ID3DInclude* include, const std::string& folder,
                             const std::string& name, std::string& source, std::string& failure) {
  std::string out;
  if (!ExpandInto(include, folder, name, source, nullptr, 0, out, failure)) {
    return false;
  }
  source = std::move(out);
  return true;
}
