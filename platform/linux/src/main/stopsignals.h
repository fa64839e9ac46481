#pragma once

// SIGTERM, SIGINT and SIGHUP end the viewer whatever it is doing (drawing,
// waiting for its compiler, showing a message box), and with it every
// process it started: the compiler program and its group, and a message
// box's process (SDL shows X11 boxes from a forked child that keeps the
// viewer's window on screen, and Wayland boxes through zenity). The
// signal then ends the viewer as it would have without a handler.
class StopSignals {
public:
  static void Install();
};
