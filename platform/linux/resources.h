// The program's resources: bitmaps and icons embedded in the program when it
// is built (from the resource script), found by type and name, and the
// decoding of their files (a BMP of 1, 4, 8 or 24 bits per pixel without
// compression, an ICO of 4 or 8 bits per pixel with its mask).
#ifndef TARVIK_PLATFORM_LINUX_RESOURCES_H_
#define TARVIK_PLATFORM_LINUX_RESOURCES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/gdi.h"

enum class ResourceType { kBitmap, kIcon };

struct Resource {
  ResourceType type;
  std::string name;
  const unsigned char* data;
  size_t size;
};

// Adds a resource; the data stays the caller's and must outlive its use.
void RegisterResource(ResourceType type, const char* name,
                      const unsigned char* data, size_t size);
// The resource of `type` named `name` (by name, case ignored, or by number
// made with MAKEINTRESOURCE); nullptr when there is none.
const Resource* FindResource(ResourceType type, LPCSTR name);
// The one spelling of a resource's name: "#N" for the number N, else the
// name in capitals. REQUIRES: `name` is not nullptr.
std::string ResourceKey(LPCSTR name);

// Registers one resource when the program starts; the build writes one of
// these per line of the resource script.
struct ResourceRegistrar {
  ResourceRegistrar(ResourceType type, const char* name,
                    const unsigned char* data, size_t size) {
    RegisterResource(type, name, data, size);
  }
};

struct DecodedImage {
  int width = 0, height = 0, bits_per_pixel = 0;
  std::vector<uint32_t> argb;  // 0xAARRGGBB, row by row from the top
};

// A BMP file (with or without its 14-byte file header). False when it is not
// one of the kinds above.
bool DecodeBitmap(const unsigned char* data, size_t size, DecodedImage* out);
// The first image of an ICO file; its mask makes pixels transparent.
bool DecodeIcon(const unsigned char* data, size_t size, DecodedImage* out);

#endif  // TARVIK_PLATFORM_LINUX_RESOURCES_H_
