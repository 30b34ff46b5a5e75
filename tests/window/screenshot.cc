// Window capture through Xlib, and a small PNG writer.
#include "tests/window/screenshot.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// The table is built on the first call. table[0] is zero even when built, so table[1] serves as
// the sign that it is filled. Empty input gives 0.
uint32_t Crc32(const std::string& bytes) {
  static uint32_t table[256];
  if (!table[1]) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      // Bits are taken lowest first, with the polynomial reversed to match. For n = 128, seven
      // shifts leave 1 and the eighth step gives 0xEDB88320.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
  }
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Highest byte first, as PNG wants its numbers: 350 becomes 00 00 01 5E.
void Put32(std::string* s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    s->push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The length counts only the data, while the CRC covers kind and data but not the length. `kind`
// must have at least four characters.
void Chunk(std::string* png, const char* kind, const std::string& data) {
  Put32(png, static_cast<uint32_t>(data.size()));
  std::string body = std::string(kind, 4) + data;
  *png += body;
  Put32(png, Crc32(body));
}

// The zlib stream of `raw` in stored blocks.
std::string Stored(const std::string& raw) {
  // The two header bytes, read as one number, must be a multiple of 31: 0x7801 = 30721 = 31 * 991.
  std::string z("\x78\x01", 2);
  size_t at = 0;
  // Tested at the end, so that empty input still yields one final block, without which the stream
  // would be incomplete.
  do {
    // A stored block has a 16-bit length. 100000 bytes become a block of 65535 and a final one of
    // 34465.
    size_t n = std::min<size_t>(65535, raw.size() - at);
    bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<char>(n & 0xFF));
    z.push_back(static_cast<char>(n >> 8));
    // The length is repeated with its bits inverted, which a decoder checks; both are low byte
    // first, unlike the checksum at the end.
    z.push_back(static_cast<char>(~n & 0xFF));
    z.push_back(static_cast<char>((~n >> 8) & 0xFF));
    z.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  // Adler-32. The remainder at every byte keeps both sums within 16 bits, so they fit side by side
  // in one word. A lone "a" (97) gives 98 in both, 0x00620062.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Put32(&z, (b << 16) | a);
  return z;
}

}  // namespace

bool CaptureWindow(const std::string& display, unsigned long window,
                   Screenshot* out) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  bool ok = false;
  XWindowAttributes attributes;
  // XGetImage on a window that is not viewable raises an X error, and Xlib's default handler ends
  // the process, so the state is checked first. On failure `out` stays untouched.
  if (XGetWindowAttributes(d, window, &attributes) &&
      attributes.map_state == IsViewable) {
    XImage* image = XGetImage(d, window, 0, 0, attributes.width,
                              attributes.height, AllPlanes, ZPixmap);
    if (image) {
      out->width = attributes.width;
      out->height = attributes.height;
      out->rgb.assign(static_cast<size_t>(out->width) * out->height, 0);
      for (int y = 0; y < out->height; ++y)
        for (int x = 0; x < out->width; ++x)
          out->rgb[y * out->width + x] =
              static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
      XDestroyImage(image);
      ok = true;
    }
  }
  XCloseDisplay(d);
  return ok;
}

bool WritePng(const Screenshot& shot, const std::string& path) {
  std::string raw;
  for (int y = 0; y < shot.height; ++y) {
    // Every row starts with its filter type, 0 for unfiltered, so a row takes 3 * width + 1 bytes:
    // 1192 for a width of 397.
    raw.push_back('\0');
    for (int x = 0; x < shot.width; ++x) {
      uint32_t p = shot.At(x, y);
      raw.push_back(static_cast<char>(p >> 16));
      raw.push_back(static_cast<char>(p >> 8));
      raw.push_back(static_cast<char>(p));
    }
  }
  std::string header;
  Put32(&header, static_cast<uint32_t>(shot.width));
  Put32(&header, static_cast<uint32_t>(shot.height));
  // The length is given because the bytes include zeros: 8 bits per sample, colour type 2 (RGB),
  // then compression, filter and interlace at 0.
  header += std::string("\x08\x02\x00\x00\x00", 5);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  Chunk(&png, "IHDR", header);
  Chunk(&png, "IDAT", Stored(raw));
  Chunk(&png, "IEND", "");
  std::ofstream f(path, std::ios::binary);
  f << png;
  return static_cast<bool>(f);
}

bool ReadWindowManagerHints(const std::string& display, unsigned long window,
                            WindowManagerHints* out) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  *out = WindowManagerHints();
  Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), got;
  int format;
  unsigned long n = 0, left;
  unsigned char* data = nullptr;
  // A window without the property still gives Success, with no data, so the result is true and
  // `types` stays empty. The 32 caps the read at 32 atoms.
  bool ok = XGetWindowProperty(d, window, type, 0, 32, False, XA_ATOM, &got,
                               &format, &n, &left, &data) == Success;
  if (ok && data && format == 32)
    for (unsigned long i = 0; i < n; ++i) {
      // Xlib hands out format-32 items as longs, even where those have 64 bits, so the data is
      // indexed as Atom and not as 32-bit integers.
      char* name = XGetAtomName(d, reinterpret_cast<Atom*>(data)[i]);
      if (name) out->types.push_back(name);
      XFree(name);
    }
  if (data) XFree(data);
  XSizeHints hints;
  long supplied = 0;
  if (ok && XGetWMNormalHints(d, window, &hints, &supplied)) {
    // Only fields whose flag is set carry meaning; the others keep the defaults set above.
    if (hints.flags & PMinSize) {
      out->min_width = hints.min_width;
      out->min_height = hints.min_height;
    }
    if (hints.flags & PMaxSize) {
      out->max_width = hints.max_width;
      out->max_height = hints.max_height;
    }
  }
  XCloseDisplay(d);
  return ok;
}

bool SetXResources(const std::string& display, const std::string& resources) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  Atom manager = XInternAtom(d, "RESOURCE_MANAGER", False);
  // An empty string removes the property, so the display looks as if no resources had ever been
  // loaded.
  if (resources.empty())
    XDeleteProperty(d, DefaultRootWindow(d), manager);
  else
    XChangeProperty(d, DefaultRootWindow(d), manager, XA_STRING, 8,
                    PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
  XCloseDisplay(d);  // flushes
  return true;
}

// True means the request was sent, not that the window closed; the program decides that when it
// handles the message.
bool AskToClose(const std::string& display, unsigned long window) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(d, window, False, NoEventMask, &e);
  XCloseDisplay(d);  // flushes
  return true;
}

std::vector<unsigned long> CursorImage(const std::string& display) {
  std::vector<unsigned long> pixels;
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return pixels;
  if (XFixesCursorImage* c = XFixesGetCursorImage(d)) {
    // The width goes first, so that images of different shape but equal pixels differ. A 16 by 16
    // cursor gives 257 elements, and an empty result means failure.
    pixels.push_back(c->width);
    pixels.insert(pixels.end(), c->pixels, c->pixels + c->width * c->height);
    XFree(c);
  }
  XCloseDisplay(d);
  return pixels;
}

namespace {

// Each char goes through unsigned char, since a signed 0x89 would spread ones over the higher
// bytes. The caller makes sure four bytes exist at `at`.
uint32_t Get32(const std::string& s, size_t at) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
         static_cast<unsigned char>(s[at + 3]);
}

// PNG's Paeth predictor.
int Paeth(int a, int b, int c) {
  // Distances of a, b and c from the estimate a + b - c. For 10, 20 and 12 the estimate is 18 and
  // the distances are 8, 2 and 6, so b is chosen; ties go to a, then b.
  int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

bool ReadPng(const std::string& path, Screenshot* shot) {
  std::ifstream f(path, std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(f)),
                  std::istreambuf_iterator<char>());
  if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) != 0)
    return false;
  uint32_t width = 0, height = 0;
  int bpp = 0;
  std::string data;
  // A chunk takes at least 12 bytes: length, kind and CRC, four each.
  for (size_t at = 8; at + 12 <= png.size();) {
    uint32_t n = Get32(png, at);
    if (at + 12 + n > png.size()) return false;
    std::string kind = png.substr(at + 4, 4), body = png.substr(at + 8, n);
    if (kind == "IHDR" && n >= 13) {
      width = Get32(body, 0);
      height = Get32(body, 4);
      int depth = body[8], type = body[9], interlace = body[12];
      if (depth != 8 || interlace != 0 || (type != 2 && type != 6))
        return false;
      bpp = type == 2 ? 3 : 4;
    } else if (kind == "IDAT") {
      // The IDAT chunks are pieces of one zlib stream, so they are joined before anything is
      // unpacked.
      data += body;
    }
    at += 12 + n;
  }
  // bpp is still 0 if no header chunk was seen. The size limit keeps the buffer below to about 1
  // GB at four bytes per pixel.
  if (!bpp || width == 0 || height == 0 || width > 16384 || height > 16384)
    return false;
  const size_t stride = static_cast<size_t>(width) * bpp;
  std::vector<unsigned char> raw((stride + 1) * height);
  // Capacity going in, unpacked length coming out; the two must agree, or rows would be missing.
  uLongf got = raw.size();
  if (uncompress(raw.data(), &got, reinterpret_cast<const Bytef*>(data.data()),
                 data.size()) != Z_OK ||
      got != raw.size())
    return false;
  // Failures up to here leave `shot` as it was; an unknown filter type below returns false after
  // it has been resized.
  shot->width = static_cast<int>(width);
  shot->height = static_cast<int>(height);
  shot->rgb.assign(static_cast<size_t>(width) * height, 0);
  std::vector<unsigned char> prev(stride, 0), line(stride);
  for (uint32_t y = 0; y < height; ++y) {
    const unsigned char* in = &raw[y * (stride + 1)];
    for (size_t x = 0; x < stride; ++x) {
      // Neighbours are taken per byte: a is the same sample one pixel to the left, b the one
      // above, c the one above a. Outside the image they count as 0, hence the zeroed `prev`.
      int a = x >= static_cast<size_t>(bpp) ? line[x - bpp] : 0;
      int b = prev[x];
      int c = x >= static_cast<size_t>(bpp) ? prev[x - bpp] : 0;
      int predicted = 0;
      switch (in[0]) {
        case 0:
          break;
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          predicted = (a + b) / 2;
          break;
        case 4:
          predicted = Paeth(a, b, c);
          break;
        default:
          return false;
      }
      // The sum wraps at 256 as the filters require: 200 + 100 gives 44.
      line[x] = static_cast<unsigned char>(in[1 + x] + predicted);
    }
    // With four bytes per pixel the alpha is skipped, not blended.
    for (uint32_t x = 0; x < width; ++x)
      shot->rgb[y * width + x] = (static_cast<uint32_t>(line[x * bpp]) << 16) |
                                 (line[x * bpp + 1] << 8) | line[x * bpp + 2];
    prev = line;
  }
  return true;
}
