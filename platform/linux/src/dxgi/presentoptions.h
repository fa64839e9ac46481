#pragma once

// How swap chains present, as the display seam sets it: whether headless
// ones copy each frame for the seam to read, and whether presents keep to
// the refresh rate their sync interval asks for. Both on by default.
class PresentOptions {
public:
  static void KeepFrames(bool keep);
  static bool KeepingFrames();

  static void Pace(bool pace);
  static bool Pacing();
};
