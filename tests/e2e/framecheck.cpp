// Reads a screenshot of the viewer's client area (a binary PPM) and judges
// it against the picture that the camera and the projection put there: the
// floor (y = -3, x and z from -50 to 50, seen from above only) lit white,
// everything else the clear colour (0, 0, 128).
//
//   framecheck view IMAGE EYE-X EYE-Y EYE-Z ASPECT [--not-last-column-and-row]
//       The camera at the eye point with its start orientation (looking
//       along +z, up along +y), a vertical field of view of pi / 4 and the
//       projection's aspect ratio. Exits 0 when every pixel further than
//       two pixels from the floor's outline has its colour, 1 when some
//       pixel differs, 2 when the image cannot be read. The option leaves
//       the image's last column and row out of the comparison.
//   framecheck outline IMAGE
//       Prints the first row that is not the clear colour in the columns a
//       quarter, a half and three quarters of the way across (the image's
//       height for a column without any).
//   framecheck client DESKTOP IMAGE
//       Finds the viewer's client area in a screenshot of a whole desktop
//       whose background and window frames have little red and blue in
//       them (weston's, set up by the tests): its top left is the first
//       pixel of the clear colour, its width the run of that colour along
//       that row, its height the run down that column of pixels with red
//       or blue. Writes the area to IMAGE and prints "X Y WIDTH HEIGHT";
//       exits 1 when no pixel has the clear colour, 2 on a read or write
//       failure.
//
// Written for the end-to-end scripts, which run it on the build machine in
// both builds; it shares no code with the viewer, so that a fault in the
// viewer's camera or projection cannot hide in the expectation.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Rgb {
  int r, g, b;
};

const Rgb ClearColour = {0, 0, 128};
const Rgb LitFloor = {255, 255, 255};
// Under Wine the frame reaches the window through a filtered copy, which
// blends the row where the floor meets the sky; that row lies in the band
// left around the outline, and elsewhere only rounding may differ.
const int ChannelTolerance = 8;
const int OutlineBand = 2;

const double FloorHeight = -3.0;
const double FloorHalfSize = 50.0;
const double HalfFieldOfView = 3.14159265358979323846 / 8.0;
const double NearPlane = 0.1;
const double FarPlane = 1000.0;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bytes;

  Rgb At(int x, int y) const {
    const unsigned char* p = &bytes[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

bool Near(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) <= ChannelTolerance && std::abs(a.g - b.g) <= ChannelTolerance &&
         std::abs(a.b - b.b) <= ChannelTolerance;
}

// Skips white space and comment lines between the header's fields.
int HeaderNumber(FILE* file) {
  int c = std::fgetc(file);
  while (c == '#' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
    if (c == '#') {
      while (c != '\n' && c != EOF) {
        c = std::fgetc(file);
      }
    }
    c = std::fgetc(file);
  }
  int value = 0;
  bool any = false;
  while (c >= '0' && c <= '9') {
    value = value * 10 + (c - '0');
    any = true;
    c = std::fgetc(file);
  }
  return any ? value : -1;
}

bool ReadImage(const char* path, Image& image) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "framecheck: cannot open %s\n", path);
    return false;
  }
  char magic[2] = {};
  bool ok = std::fread(magic, 1, 2, file) == 2 && magic[0] == 'P' && magic[1] == '6';
  int maximum = 0;
  if (ok) {
    image.width = HeaderNumber(file);
    image.height = HeaderNumber(file);
    // The one white-space byte after the maximum is read with it.
    maximum = HeaderNumber(file);
    ok = image.width > 0 && image.height > 0 && maximum == 255;
  }
  if (ok) {
    image.bytes.resize(static_cast<size_t>(image.width) * image.height * 3);
    ok = std::fread(image.bytes.data(), 1, image.bytes.size(), file) == image.bytes.size();
  }
  std::fclose(file);
  if (!ok) {
    std::fprintf(stderr, "framecheck: %s is not an 8-bit binary PPM\n", path);
  }
  return ok;
}

// Whether the ray through the pixel's centre meets the floor between the
// clipping planes. With the start orientation the view axes are the world's,
// so the ray's direction is its point on the plane at view depth 1.
bool ShowsFloor(int x, int y, int width, int height, const double eye[3], double aspect) {
  if (eye[1] <= FloorHeight) {
    return false;  // from below, the floor's back faces are culled
  }
  double scale = std::tan(HalfFieldOfView);
  double ndcX = 2.0 * (x + 0.5) / width - 1.0;
  double ndcY = 1.0 - 2.0 * (y + 0.5) / height;
  double dx = ndcX * scale * aspect;
  double dy = ndcY * scale;
  if (dy >= 0.0) {
    return false;
  }
  double depth = (FloorHeight - eye[1]) / dy;
  if (depth < NearPlane || depth > FarPlane) {
    return false;
  }
  double hitX = eye[0] + dx * depth;
  double hitZ = eye[2] + depth;
  return std::fabs(hitX) <= FloorHalfSize && std::fabs(hitZ) <= FloorHalfSize;
}

std::string Describe(const Rgb& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

int CheckView(const Image& image, const double eye[3], double aspect, bool lastColumnAndRow) {
  const int w = image.width;
  const int h = image.height;
  const int comparedWidth = lastColumnAndRow ? w : w - 1;
  const int comparedHeight = lastColumnAndRow ? h : h - 1;
  std::vector<char> floor(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      floor[static_cast<size_t>(y) * w + x] = ShowsFloor(x, y, w, h, eye, aspect) ? 1 : 0;
    }
  }

  long compared = 0;
  long differing = 0;
  std::string first;
  for (int y = 0; y < comparedHeight; y++) {
    for (int x = 0; x < comparedWidth; x++) {
      char here = floor[static_cast<size_t>(y) * w + x];
      bool onOutline = false;
      for (int v = y - OutlineBand; v <= y + OutlineBand && !onOutline; v++) {
        for (int u = x - OutlineBand; u <= x + OutlineBand && !onOutline; u++) {
          if (u >= 0 && v >= 0 && u < w && v < h && floor[static_cast<size_t>(v) * w + u] != here) {
            onOutline = true;
          }
        }
      }
      if (onOutline) {
        continue;
      }
      compared++;
      Rgb expected = here ? LitFloor : ClearColour;
      Rgb seen = image.At(x, y);
      if (!Near(seen, expected)) {
        if (differing == 0) {
          first = "first at (" + std::to_string(x) + ", " + std::to_string(y) +
                  "): " + Describe(seen) + ", expected " + Describe(expected);
        }
        differing++;
      }
    }
  }

  // Where the far edge crosses the column below the eye, for the log.
  double farEdgeRow =
      0.5 * h *
      (1.0 + (eye[1] - FloorHeight) / (FloorHalfSize - eye[2]) / std::tan(HalfFieldOfView));
  std::printf("view from (%g, %g, %g), aspect %.4f, %d x %d: far edge at row %.2f\n", eye[0],
              eye[1], eye[2], aspect, w, h, farEdgeRow);
  if (compared == 0) {
    std::printf("no pixel is clear of the outline\n");
    return 1;
  }
  if (differing != 0) {
    std::printf("%ld of %ld pixels differ; %s\n", differing, compared, first.c_str());
    return 1;
  }
  std::printf("all %ld pixels clear of the outline match\n", compared);
  return 0;
}

// A desktop's background, its frames and their shadows, against the
// viewer's sky, lit floor and the grey of a tinted one.
bool InClientArea(const Rgb& c) {
  return c.r > 32 || c.b > 32;
}

bool WriteImage(const char* path, const Image& image) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "framecheck: cannot write %s\n", path);
    return false;
  }
  std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
  bool ok = std::fwrite(image.bytes.data(), 1, image.bytes.size(), file) == image.bytes.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "framecheck: cannot write %s\n", path);
  }
  return ok;
}

int FindClient(const Image& desktop, const char* out) {
  int left = -1;
  int top = -1;
  for (int y = 0; y < desktop.height && top < 0; y++) {
    for (int x = 0; x < desktop.width; x++) {
      if (Near(desktop.At(x, y), ClearColour)) {
        left = x;
        top = y;
        break;
      }
    }
  }
  if (top < 0) {
    std::fprintf(stderr, "framecheck: no pixel has the clear colour\n");
    return 1;
  }
  int right = left;
  while (right < desktop.width && Near(desktop.At(right, top), ClearColour)) {
    right++;
  }
  int bottom = top;
  while (bottom < desktop.height && InClientArea(desktop.At(left, bottom))) {
    bottom++;
  }
  Image client;
  client.width = right - left;
  client.height = bottom - top;
  client.bytes.reserve(static_cast<size_t>(client.width) * client.height * 3);
  for (int y = top; y < bottom; y++) {
    const unsigned char* row = &desktop.bytes[(static_cast<size_t>(y) * desktop.width + left) * 3];
    client.bytes.insert(client.bytes.end(), row, row + static_cast<size_t>(client.width) * 3);
  }
  if (!WriteImage(out, client)) {
    return 2;
  }
  std::printf("%d %d %d %d\n", left, top, client.width, client.height);
  return 0;
}

int FirstNonClearRow(const Image& image, int x) {
  for (int y = 0; y < image.height; y++) {
    if (!Near(image.At(x, y), ClearColour)) {
      return y;
    }
  }
  return image.height;
}

int Usage() {
  std::fprintf(stderr,
               "usage: framecheck view IMAGE EYE-X EYE-Y EYE-Z ASPECT [--not-last-column-and-row]\n"
               "       framecheck outline IMAGE\n"
               "       framecheck client DESKTOP IMAGE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 7 || (argc == 8 && std::strcmp(argv[7], "--not-last-column-and-row") == 0)) &&
      std::strcmp(argv[1], "view") == 0) {
    Image image;
    if (!ReadImage(argv[2], image)) {
      return 2;
    }
    double eye[3] = {std::atof(argv[3]), std::atof(argv[4]), std::atof(argv[5])};
    double aspect = std::atof(argv[6]);
    if (!(aspect > 0.0)) {
      return Usage();
    }
    return CheckView(image, eye, aspect, argc == 7);
  }
  if (argc == 3 && std::strcmp(argv[1], "outline") == 0) {
    Image image;
    if (!ReadImage(argv[2], image)) {
      return 2;
    }
    std::printf("%d %d %d\n", FirstNonClearRow(image, image.width / 4),
                FirstNonClearRow(image, image.width / 2),
                FirstNonClearRow(image, image.width - 1 - image.width / 4));
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "client") == 0) {
    Image desktop;
    if (!ReadImage(argv[2], desktop)) {
      return 2;
    }
    return FindClient(desktop, argv[3]);
  }
  return Usage();
}
