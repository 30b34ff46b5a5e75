// The drawing side of the layer: display contexts for a window's client area,
// memory contexts, bitmaps loaded from the program's resources, stock brushes,
// icons and cursors, and their drawing operations. What a window's context
// draws goes to the active WindowSystem. The layer counts the live display
// contexts, memory contexts and bitmaps, so that a test can show that a paint
// leaves none behind.
#ifndef TARVIK_PLATFORM_LINUX_GDI_H_
#define TARVIK_PLATFORM_LINUX_GDI_H_

#include <cstdint>
#include <vector>

#include "platform/linux/user.h"

typedef DWORD COLORREF;  // 0x00BBGGRR
inline constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) |
                               ((b & 0xFF) << 16));
}
inline constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
inline constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
inline constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

struct HDC__;
typedef HDC__* HDC;

// Every drawing object is an HGDIOBJ; bitmaps and brushes are kinds of it.
struct HGDIOBJ__ {
  enum Kind { BITMAP_OBJECT, BRUSH_OBJECT } kind;
  bool stock;
  explicit HGDIOBJ__(Kind k, bool is_stock) : kind(k), stock(is_stock) {}
};
typedef HGDIOBJ__* HGDIOBJ;

struct HBITMAP__ : HGDIOBJ__ {
  int width = 0, height = 0, bits_per_pixel = 0;
  std::vector<COLORREF> pixels;  // width x height, row by row from the top
  HDC selected_in = nullptr;
  explicit HBITMAP__(bool is_stock) : HGDIOBJ__(BITMAP_OBJECT, is_stock) {}
};
typedef HBITMAP__* HBITMAP;

struct HBRUSH__ : HGDIOBJ__ {
  COLORREF color;
  explicit HBRUSH__(COLORREF c) : HGDIOBJ__(BRUSH_OBJECT, true), color(c) {}
};

// An icon: a picture with transparent parts, shared by all who load it.
struct HICON__ {
  int width, height;
  std::vector<uint32_t> rgba;  // 0xAARRGGBB, row by row from the top
};
struct HCURSOR__ {
  int shape;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};

struct BITMAP {
  int bmType;
  int bmWidth;
  int bmHeight;
  int bmWidthBytes;
  unsigned char bmPlanes;
  unsigned char bmBitsPixel;
  void* bmBits;
};

// Raster operations, text alignment, background modes, stock objects.
const DWORD SRCCOPY = 0x00CC0020;
const UINT TA_LEFT = 0;
const UINT TA_RIGHT = 2;
const UINT TA_CENTER = 6;
const UINT TA_TOP = 0;
const UINT TA_BOTTOM = 8;
const UINT TA_BASELINE = 24;
const int TRANSPARENT = 1;
const int OPAQUE = 2;
const int WHITE_BRUSH = 0;
const int LTGRAY_BRUSH = 1;
const int GRAY_BRUSH = 2;
const int DKGRAY_BRUSH = 3;
const int BLACK_BRUSH = 4;

// Display contexts of a window's client area. GetDC's context is given back
// by ReleaseDC; BeginPaint's, which first erases the client area with the
// class brush, by EndPaint. 0 for a null or dead window.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// A memory context holds a bitmap to copy from; it starts with a 1 x 1 stock
// bitmap selected, and is ended by DeleteDC.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Selects a bitmap into a memory context (a bitmap can be in one context at a
// time) and returns the one it replaces; 0 when it cannot.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes a bitmap that no context holds; stock objects stay. FALSE for a
// bitmap still selected.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
// Fills `buffer` with a BITMAP describing `object`; returns the bytes written.
int GetObject(HGDIOBJ object, int count, void* buffer);

// The bitmap resource `name` of the program; 0 when there is none.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
// The icon resource `name` of the program (shared: never deleted); 0 when
// there is none.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
// IDC_ARROW or IDC_WAIT; 0 for any other cursor.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);

// Copies `width` x `height` from (`xSrc`, `ySrc`) of the bitmap in the memory
// context `src` to (`x`, `y`) of `dst`. Only SRCCOPY.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc,
            int ySrc, DWORD rop);
COLORREF SetTextColor(HDC dc, COLORREF color);
UINT SetTextAlign(HDC dc, UINT align);
int SetBkMode(HDC dc, int mode);
// Draws `count` characters of `text` at (`x`, `y`) in the context's text
// colour, alignment and background mode, in the system font.
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);

// The live objects: display contexts (GetDC and BeginPaint), memory contexts
// and bitmaps that have not been given back.
struct GdiCounts {
  int display_contexts;
  int memory_contexts;
  int bitmaps;
};
GdiCounts LiveGdiObjects();

#endif  // TARVIK_PLATFORM_LINUX_GDI_H_
