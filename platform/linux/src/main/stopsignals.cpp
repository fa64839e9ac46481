#include "stopsignals.h"

#include <csignal>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Only what a signal handler may call: no allocation, no stdio.
char* PutNumber(char* at, long value) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) {
    *at++ = digits[--count];
  }
  return at;
}

char* PutText(char* at, const char* text) {
  while (*text != '\0') {
    *at++ = *text++;
  }
  return at;
}

// The children of the main thread, which starts them all (the viewer has
// one thread of its own), are killed with their groups.
void KillChildren() {
  char path[64];
  char* at = PutText(path, "/proc/self/task/");
  at = PutNumber(at, static_cast<long>(getpid()));
  at = PutText(at, "/children");
  *at = '\0';
  const int list = open(path, O_RDONLY | O_CLOEXEC);
  if (list < 0) {
    return;
  }
  char text[4096];
  ssize_t size = read(list, text, sizeof text - 1);
  close(list);
  long child = 0;
  for (ssize_t i = 0; i <= size; i++) {
    if (i < size && text[i] >= '0' && text[i] <= '9') {
      child = child * 10 + (text[i] - '0');
      continue;
    }
    if (child > 0) {
      // A group only the compiler program leads.
      kill(static_cast<pid_t>(-child), SIGKILL);
      kill(static_cast<pid_t>(child), SIGKILL);
    }
    child = 0;
  }
}

void OnStop(int signal) {
  KillChildren();
  // The handler was reset on entry: raised again, the signal ends the
  // viewer once the handler returns, with the usual status.
  raise(signal);
}

}  // namespace

void StopSignals::Install() {
  struct sigaction action = {};
  action.sa_handler = OnStop;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    sigaddset(&action.sa_mask, signal);
  }
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    sigaction(signal, &action, nullptr);
  }
}
