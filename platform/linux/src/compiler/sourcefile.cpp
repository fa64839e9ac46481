#include "sourcefile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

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

HRESULT FromStatError(const std::string& path, int error) {
  return error == ENOENT ? Missing(path) : FromErrno(error);
}

// Empty for a regular file or a folder (which Windows refuses as it
// refuses a file it may not read).
const char* OtherKind(mode_t mode) {
  if (S_ISFIFO(mode)) {
    return "a FIFO";
  }
  if (S_ISCHR(mode)) {
    return "a character device";
  }
  if (S_ISBLK(mode)) {
    return "a block device";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  if (!S_ISREG(mode) && !S_ISDIR(mode)) {
    return "not a file";
  }
  return "";
}

// E_FAIL with the reason when the file is of a kind or size refused;
// AccessDenied for a folder; S_OK otherwise.
HRESULT Judge(const struct stat& status, std::string& refusal) {
  const char* kind = OtherKind(status.st_mode);
  if (kind[0] != '\0') {
    refusal =
        std::string("the shader source is ") + kind + ", not a regular file, and was not read";
    return E_FAIL;
  }
  if (S_ISDIR(status.st_mode)) {
    return AccessDenied;
  }
  if (static_cast<unsigned long long>(status.st_size) > SourceFile::LargestSource) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "the shader source is %lld bytes, more than the %zu MiB a source may be, and "
                  "was not read",
                  static_cast<long long>(status.st_size), SourceFile::LargestSource >> 20);
    refusal = text;
    return E_FAIL;
  }
  return S_OK;
}

// Reads to the end into text, which holds the size the file had and one
// byte more, so that the end shows without growing it; a file that grows
// past the limit meanwhile is refused.
HRESULT ReadAll(int file, std::string& text, std::string& refusal) {
  size_t done = 0;
  for (;;) {
    if (done == text.size()) {
      if (done > SourceFile::LargestSource) {
        char sentence[128];
        std::snprintf(sentence, sizeof sentence,
                      "the shader source grew past the %zu MiB a source may be while it was read",
                      SourceFile::LargestSource >> 20);
        refusal = sentence;
        return E_FAIL;
      }
      text.resize(std::min(std::max(done * 2, size_t{4096}), SourceFile::LargestSource + 1));
    }
    ssize_t got = read(file, &text[done], text.size() - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return FromErrno(errno);
    }
    if (got == 0) {
      text.resize(done);
      return S_OK;
    }
    done += static_cast<size_t>(got);
  }
}

}  // namespace

HRESULT SourceFile::Read(const std::string& path, std::string& text, std::string& refusal) {
  text.clear();
  refusal.clear();
  // A look before opening: opening a FIFO or a device could block, or do
  // what opening that device does.
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    return FromStatError(path, errno);
  }
  HRESULT judged = Judge(status, refusal);
  if (judged != S_OK) {
    return judged;
  }
  // Never blocking, should the path have become something else since.
  int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (file < 0) {
    return errno == ENOENT ? Missing(path) : FromErrno(errno);
  }
  if (fstat(file, &status) != 0) {
    HRESULT result = FromErrno(errno);
    close(file);
    return result;
  }
  HRESULT result = Judge(status, refusal);
  if (result == S_OK) {
    text.resize(static_cast<size_t>(status.st_size) + 1);
    result = ReadAll(file, text, refusal);
  }
  close(file);
  if (result != S_OK) {
    text.clear();
    text.shrink_to_fit();
  }
  return result;
}
