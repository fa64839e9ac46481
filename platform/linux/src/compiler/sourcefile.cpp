/*
 * Reads a file into a string through plain descriptor calls and turns each errno on the way into a
 * Windows error code. Read opens the file, refuses a folder, then appends chunks until the end; a
 * failed open with ENOENT goes through Missing, which looks at the parent folder to choose between
 * two codes. On failure the text is left empty.
 */
#include "sourcefile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const HRESULT FileNotFound = ENGINE_HRESULT(0x80070002u);
const HRESULT PathNotFound = ENGINE_HRESULT(0x80070003u);
const HRESULT AccessDenied = ENGINE_HRESULT(0x80070005u);
const HRESULT ReadFault = ENGINE_HRESULT(0x8007001Eu);

HRESULT FromErrno(int error) {
  switch (error) {
    case ENOENT:
      return FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return AccessDenied;
    case ENOMEM:
      return E_OUTOFMEMORY;
    default:
      return ReadFault;
  }
}

// Windows tells a missing file from a missing folder on its path.
HRESULT Missing(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  // Without a slash the folder is the current one, and with only a leading slash it is the root,
  // so just the file can be missing. For "shaders/a.hlsl" the folder checked below is "shaders".
  if (slash == std::string::npos || slash == 0) {
    return FileNotFound;
  }
  struct stat status;
  if (stat(path.substr(0, slash).c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    return PathNotFound;
  }
  return FileNotFound;
}

}  // namespace

HRESULT SourceFile::Read(const std::string& path, std::string& text) {
  text.clear();
  int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    return errno == ENOENT ? Missing(path) : FromErrno(errno);
  }
  // Opening a folder for reading succeeds on Linux; Windows refuses it.
  struct stat status;
  if (fstat(file, &status) != 0) {
    // Taken before close, which may overwrite errno.
    HRESULT result = FromErrno(errno);
    close(file);
    return result;
  }
  if (S_ISDIR(status.st_mode)) {
    close(file);
    return AccessDenied;
  }
  char chunk[4096];
  for (;;) {
    ssize_t got = read(file, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      HRESULT result = FromErrno(errno);
      close(file);
      // Drops the chunks read so far, so that a caller never sees half a source.
      text.clear();
      return result;
    }
    if (got == 0) {
      break;
    }
    text.append(chunk, static_cast<size_t>(got));
  }
  close(file);
  return S_OK;
}
