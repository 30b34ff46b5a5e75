// The resource table and the decoding of BMP and ICO files.
#include "platform/linux/resources.h"

#include <cctype>

namespace {

// Keeps the registered resources in one table and turns their bytes into rows of 0xAARRGGBB
// pixels. The table is a local static, so it exists as soon as the first registrar runs, whatever
// the order in which static objects start. Lookup compares normalized names, and both image kinds
// end in DecodeDib, which checks sizes before it reads pixels. A decoder that returns false may
// already have changed its output.
std::vector<Resource>& table() {
  static std::vector<Resource> resources;
  return resources;
}

uint32_t U16(const unsigned char* p) { return p[0] | (p[1] << 8); }
// Read byte by byte, so the data needs no alignment; the cast keeps the top byte from being
// shifted into a sign bit.
uint32_t U32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
int32_t S32(const unsigned char* p) { return static_cast<int32_t>(U32(p)); }

// The pixels of a device-independent bitmap that starts with its
// BITMAPINFOHEADER at `dib`. An icon's header (`height_divisor` 2) counts its
// colour rows and the rows of its 1-bit mask, which follow them, together.
bool DecodeDib(const unsigned char* dib, size_t size, int height_divisor,
               DecodedImage* out) {
  if (size < 40) return false;
  uint32_t header = U32(dib);
  if (header < 40 || header > size) return false;
  int32_t width = S32(dib + 4);
  int32_t raw_height = S32(dib + 8);
  uint32_t bpp = U16(dib + 14);
  uint32_t compression = U32(dib + 16);
  uint32_t used = U32(dib + 32);
  if (width <= 0 || width > 4096 || raw_height == 0) return false;
  if (compression != 0) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) return false;
  // A positive height means that the last row is stored first; a negative one means top to bottom.
  bool bottom_up = raw_height > 0;
  // An icon of 32 rows states 64, which halves to 32.
  int32_t height = (raw_height > 0 ? raw_height : -raw_height) / height_divisor;
  if (height <= 0 || height > 4096) return false;

  // A count of 0 means the full palette, 16 colours at 4 bits. At 24 bits no palette is expected,
  // and the pixels follow the header.
  uint32_t colors = bpp <= 8 ? (used ? used : (1u << bpp)) : 0;
  if (colors > 256) return false;
  size_t palette_at = header;
  size_t bits_at = palette_at + colors * 4;
  // Rows are padded to 4 bytes: 10 pixels of 4 bits are 40 bits, so 8 bytes.
  size_t stride = ((width * bpp + 31) / 32) * 4;
  if (bits_at + stride * height > size) return false;

  out->width = width;
  out->height = height;
  out->bits_per_pixel = static_cast<int>(bpp);
  out->argb.assign(static_cast<size_t>(width) * height, 0);
  for (int32_t row = 0; row < height; ++row) {
    const unsigned char* line =
        dib + bits_at + stride * (bottom_up ? height - 1 - row : row);
    for (int32_t col = 0; col < width; ++col) {
      uint32_t rgb;
      if (bpp == 24) {
        const unsigned char* p = line + col * 3;
        rgb = (p[2] << 16) | (p[1] << 8) | p[0];
      } else {
        uint32_t index;
        if (bpp == 8) {
          index = line[col];
        } else if (bpp == 4) {
          // The left pixel of a pair is in the high half: 0x2F gives 2, then 15.
          index = (col % 2 == 0) ? line[col / 2] >> 4 : line[col / 2] & 0x0F;
        } else {
          index = (line[col / 8] >> (7 - col % 8)) & 1;
        }
        // A short palette may not cover every index the bits can hold.
        if (index >= colors) return false;
        const unsigned char* q = dib + palette_at + index * 4;
        rgb = (q[2] << 16) | (q[1] << 8) | q[0];
      }
      out->argb[static_cast<size_t>(row) * width + col] = 0xFF000000u | rgb;
    }
  }
  if (height_divisor == 2) {
    // The AND mask: 1 bits are transparent.
    size_t mask_at = bits_at + stride * height;
    size_t mask_stride = ((width + 31) / 32) * 4;
    if (mask_at + mask_stride * height > size) return false;
    for (int32_t row = 0; row < height; ++row) {
      const unsigned char* line =
          dib + mask_at + mask_stride * (bottom_up ? height - 1 - row : row);
      for (int32_t col = 0; col < width; ++col)
        if ((line[col / 8] >> (7 - col % 8)) & 1)
          out->argb[static_cast<size_t>(row) * width + col] &= 0x00FFFFFFu;
    }
  }
  return true;
}

}  // namespace

void RegisterResource(ResourceType type, const char* name,
                      const unsigned char* data, size_t size) {
  table().push_back(Resource{type, name, data, size});
}

std::string ResourceKey(LPCSTR name) {
  if (IS_INTRESOURCE(name))
    return "#" + std::to_string(reinterpret_cast<unsigned long>(name));
  std::string key = name;
  for (char& c : key)
    c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return key;
}

// The first match in order of registration wins. The pointer leads into the vector, so a later
// RegisterResource may make it invalid.
const Resource* FindResource(ResourceType type, LPCSTR name) {
  if (!name) return nullptr;
  const std::string wanted = ResourceKey(name);
  for (const Resource& r : table())
    if (r.type == type && ResourceKey(r.name.c_str()) == wanted) return &r;
  return nullptr;
}

bool DecodeBitmap(const unsigned char* data, size_t size, DecodedImage* out) {
  if (size >= 14 && data[0] == 'B' && data[1] == 'M') {
    // Skips the file header without reading its pixel offset; the pixels are taken to follow the
    // palette directly.
    data += 14;
    size -= 14;
  }
  return DecodeDib(data, size, 1, out);
}

bool DecodeIcon(const unsigned char* data, size_t size, DecodedImage* out) {
  // Needs the 6-byte header and one 16-byte directory entry, the only entry read.
  if (size < 6 + 16 || U16(data) != 0 || U16(data + 2) != 1 ||
      U16(data + 4) < 1)
    return false;
  uint32_t length = U32(data + 6 + 8);
  uint32_t offset = U32(data + 6 + 12);
  // The offset is tested first so that the subtraction cannot wrap, and subtracting avoids a
  // 32-bit sum that could.
  if (offset > size || length > size - offset) return false;
  return DecodeDib(data + offset, length, 2, out);
}
