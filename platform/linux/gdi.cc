// Display contexts, memory contexts, bitmaps, stock objects, icons and
// cursors; a window's context draws through the active WindowSystem.
#include "platform/linux/gdi.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/linux/resources.h"
#include "platform/linux/window_system.h"

// Hands out contexts and bitmaps as raw handles and keeps the live ones in two sets, so that a
// stale handle is refused without being read. A context has either a window, and then draws
// through the active WindowSystem, or a selected bitmap in memory. A picture goes from LoadBitmap
// through SelectObject into a memory context, from which BitBlt copies it to a window. A context
// is ended by the call that matches its start, and a bitmap can be deleted only once its context
// has let go of it.
struct HDC__ {
  HWND window;  // nullptr for a memory context
  bool from_paint;
  HBITMAP selected;
  COLORREF text_color;
  COLORREF bk_color;
  int bk_mode;
  UINT align;
};

namespace {

// The sets hold plain pointers made with new; EndContext and DeleteObject erase a pointer and free
// it together, so that membership means the object can be read.
struct Gdi {
  std::set<HDC> contexts;
  std::set<HBITMAP> bitmaps;
  HBRUSH__ white{RGB(255, 255, 255)};
  HBRUSH__ light_gray{RGB(192, 192, 192)};
  HBRUSH__ gray{RGB(128, 128, 128)};
  HBRUSH__ dark_gray{RGB(64, 64, 64)};
  HBRUSH__ black{RGB(0, 0, 0)};
  // Shared by all memory contexts at once, so its selected_in stays null; code that sets or clears
  // that field tests `stock` first.
  HBITMAP__ one_pixel{true};
  std::map<std::string, std::unique_ptr<HICON__>> icons;
  HCURSOR__ arrow{IDC_ARROW_ID};
  HCURSOR__ wait{IDC_WAIT_ID};

  Gdi() {
    one_pixel.width = one_pixel.height = one_pixel.bits_per_pixel = 1;
    one_pixel.pixels.assign(1, RGB(0, 0, 0));
  }
};

Gdi& gdi() {
  static Gdi g;
  return g;
}

bool Live(HDC dc) { return dc && gdi().contexts.count(dc); }

// Handles are compared before they are looked into: a deleted one may be
// handed in again.
bool IsStock(HGDIOBJ object) {
  Gdi& g = gdi();
  return object == &g.white || object == &g.light_gray || object == &g.gray ||
         object == &g.dark_gray || object == &g.black || object == &g.one_pixel;
}

bool LiveBitmap(HGDIOBJ object) {
  return object == &gdi().one_pixel ||
         (object && gdi().bitmaps.count(static_cast<HBITMAP>(object)));
}

HDC NewContext(HWND window, bool from_paint) {
  HDC dc = new HDC__{window,          from_paint,         nullptr,
                     RGB(0, 0, 0),    RGB(255, 255, 255), OPAQUE,
                     TA_LEFT | TA_TOP};
  gdi().contexts.insert(dc);
  return dc;
}

// The caller must have checked Live(dc), since a second delete of the same context would corrupt
// the heap.
void EndContext(HDC dc) {
  gdi().contexts.erase(dc);
  delete dc;
}

}  // namespace

HDC GetDC(HWND window) {
  if (!IsWindow(window)) return nullptr;
  return NewContext(window, false);
}

int ReleaseDC(HWND window, HDC dc) {
  // Live comes first, as the later tests read the context. One from BeginPaint is refused here and
  // stays live until EndPaint.
  if (!Live(dc) || !dc->window || dc->from_paint || dc->window != window)
    return 0;
  EndContext(dc);
  return 1;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!IsWindow(window) || !paint) return nullptr;
  HDC dc = NewContext(window, true);
  paint->hdc = dc;
  paint->fErase = TRUE;
  // The paint rectangle is the whole client area, not just a damaged part, and must be set before
  // Fill uses it.
  GetClientRect(window, &paint->rcPaint);
  ActiveWindowSystem().Fill(window, paint->rcPaint, window->background);
  return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (!paint || !Live(paint->hdc) || !paint->hdc->from_paint ||
      paint->hdc->window != window)
    return FALSE;
  EndContext(paint->hdc);
  return TRUE;
}

HDC CreateCompatibleDC(HDC) {
  HDC dc = NewContext(nullptr, false);
  dc->selected = &gdi().one_pixel;
  return dc;
}

BOOL DeleteDC(HDC dc) {
  if (!Live(dc) || dc->window) return FALSE;
  // Frees the bitmap for another context or for DeleteObject, which refuses it while selected_in
  // is set.
  if (dc->selected && !dc->selected->stock) dc->selected->selected_in = nullptr;
  EndContext(dc);
  return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  // Brushes fail here too: LiveBitmap knows only loaded bitmaps and the stock one.
  if (!Live(dc) || !LiveBitmap(object)) return nullptr;
  HBITMAP bitmap = static_cast<HBITMAP>(object);
  if (dc->window) return nullptr;  // a bitmap goes into a memory context only
  if (!bitmap->stock && bitmap->selected_in && bitmap->selected_in != dc)
    return nullptr;
  HBITMAP old = dc->selected;
  // The old bitmap is released before the new one is marked. If both are the same bitmap, the
  // other order would leave it unmarked, and DeleteObject could free it while the context still
  // points to it.
  if (old && !old->stock) old->selected_in = nullptr;
  dc->selected = bitmap;
  if (!bitmap->stock) bitmap->selected_in = dc;
  return old;
}

BOOL DeleteObject(HGDIOBJ object) {
  // Must precede the LiveBitmap test, which accepts one_pixel as well; that object is a member of
  // Gdi and must not reach delete.
  if (IsStock(object)) return TRUE;
  if (!LiveBitmap(object)) return FALSE;
  HBITMAP bitmap = static_cast<HBITMAP>(object);
  if (bitmap->selected_in) return FALSE;
  gdi().bitmaps.erase(bitmap);
  delete bitmap;
  return TRUE;
}

HGDIOBJ GetStockObject(int index) {
  switch (index) {
    case WHITE_BRUSH:
      return &gdi().white;
    case LTGRAY_BRUSH:
      return &gdi().light_gray;
    case GRAY_BRUSH:
      return &gdi().gray;
    case DKGRAY_BRUSH:
      return &gdi().dark_gray;
    case BLACK_BRUSH:
      return &gdi().black;
    default:
      return nullptr;
  }
}

int GetObject(HGDIOBJ object, int count, void* buffer) {
  if (!LiveBitmap(object)) return 0;
  if (!buffer || count < static_cast<int>(sizeof(BITMAP))) return 0;
  HBITMAP bitmap = static_cast<HBITMAP>(object);
  BITMAP* bm = static_cast<BITMAP*>(buffer);
  bm->bmType = 0;
  bm->bmWidth = bitmap->width;
  bm->bmHeight = bitmap->height;
  // Rows are rounded up to whole 16-bit words: 10 pixels of 1 bit give (10 + 15) / 16 * 2 = 2
  // bytes, 5 pixels of 24 bits give 16.
  bm->bmWidthBytes = (bitmap->width * bitmap->bits_per_pixel + 15) / 16 * 2;
  bm->bmPlanes = 1;
  bm->bmBitsPixel = static_cast<unsigned char>(bitmap->bits_per_pixel);
  bm->bmBits = nullptr;
  return sizeof(BITMAP);
}

// Each call makes a new bitmap, which the caller ends with DeleteObject.
HBITMAP LoadBitmap(HINSTANCE, LPCSTR name) {
  const Resource* r = FindResource(ResourceType::kBitmap, name);
  DecodedImage image;
  if (!r || !DecodeBitmap(r->data, r->size, &image)) return nullptr;
  HBITMAP bitmap = new HBITMAP__(false);
  bitmap->width = image.width;
  bitmap->height = image.height;
  bitmap->bits_per_pixel = image.bits_per_pixel;
  bitmap->pixels.reserve(image.argb.size());
  // Turns 0xAARRGGBB into 0x00BBGGRR and drops the alpha: 0xFFFF8000 becomes 0x000080FF.
  for (uint32_t p : image.argb)
    bitmap->pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
  gdi().bitmaps.insert(bitmap);
  return bitmap;
}

HICON LoadIcon(HINSTANCE, LPCSTR name) {
  if (!name) return nullptr;
  // The normalized key lets spellings that differ only in case share one icon. A failed load is
  // not stored, so the next call tries again.
  std::string key = ResourceKey(name);
  auto found = gdi().icons.find(key);
  if (found != gdi().icons.end()) return found->second.get();
  const Resource* r = FindResource(ResourceType::kIcon, name);
  DecodedImage image;
  if (!r || !DecodeIcon(r->data, r->size, &image)) return nullptr;
  auto icon = std::make_unique<HICON__>();
  icon->width = image.width;
  icon->height = image.height;
  icon->rgba = image.argb;
  HICON result = icon.get();
  gdi().icons[key] = std::move(icon);
  return result;
}

HCURSOR LoadCursor(HINSTANCE, LPCSTR name) {
  // The names are compared as pointers, not as text.
  if (name == IDC_ARROW) return &gdi().arrow;
  if (name == IDC_WAIT) return &gdi().wait;
  return nullptr;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc,
            int ySrc, DWORD rop) {
  if (!Live(dst) || !Live(src) || rop != SRCCOPY || src->window ||
      !src->selected)
    return FALSE;
  const HBITMAP__& from = *src->selected;
  // Only the part that lies inside the source bitmap is copied.
  if (xSrc < 0) {
    // Moves the target along with the cut edge: xSrc -3, x 10 and width 20 become xSrc 0, x 13 and
    // width 17.
    x -= xSrc;
    width += xSrc;
    xSrc = 0;
  }
  if (ySrc < 0) {
    y -= ySrc;
    height += ySrc;
    ySrc = 0;
  }
  width = std::min(width, from.width - xSrc);
  height = std::min(height, from.height - ySrc);
  // Nothing of the source is left to copy, which counts as success.
  if (width <= 0 || height <= 0) return TRUE;
  // The pixels are gathered first, so DrawPixels gets tightly packed rows, and a copy within one
  // bitmap reads its source before any of it is overwritten.
  std::vector<COLORREF> part(static_cast<size_t>(width) * height);
  for (int row = 0; row < height; ++row)
    std::copy_n(from.pixels.begin() + (ySrc + row) * from.width + xSrc, width,
                part.begin() + row * width);
  if (dst->window) {
    if (!IsWindow(dst->window)) return FALSE;
    ActiveWindowSystem().DrawPixels(dst->window, x, y, width, height,
                                    part.data());
  } else if (dst->selected && !dst->selected->stock) {
    HBITMAP__& to = *dst->selected;
    // Pixels that fall outside the target bitmap are skipped one by one, since x and y may be
    // negative or the part may reach past an edge.
    for (int row = 0; row < height; ++row)
      for (int col = 0; col < width; ++col)
        if (x + col >= 0 && x + col < to.width && y + row >= 0 &&
            y + row < to.height)
          to.pixels[(y + row) * to.width + x + col] = part[row * width + col];
  }
  return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  if (!Live(dc)) return 0;
  // After the swap the parameter holds the previous colour, which is returned. The 0 for a dead
  // context is also the value of black.
  std::swap(dc->text_color, color);
  return color;
}

UINT SetTextAlign(HDC dc, UINT align) {
  if (!Live(dc)) return 0;
  std::swap(dc->align, align);
  return align;
}

int SetBkMode(HDC dc, int mode) {
  // 0 is neither mode, so a caller can tell failure from a previous mode.
  if (!Live(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  std::swap(dc->bk_mode, mode);
  return mode;
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
  if (!Live(dc) || !text || count < 0) return FALSE;
  if (!IsWindow(dc->window)) return FALSE;  // text is drawn in windows only
  // Takes exactly `count` bytes, so `text` needs no terminating NUL but must be at least that
  // long.
  ActiveWindowSystem().DrawText(dc->window, x, y, std::string(text, count),
                                dc->align, dc->text_color, dc->bk_mode,
                                dc->bk_color);
  return TRUE;
}

GdiCounts LiveGdiObjects() {
  GdiCounts counts{0, 0, 0};
  for (HDC dc : gdi().contexts)
    ++(dc->window ? counts.display_contexts : counts.memory_contexts);
  // The stock bitmap is not in the set, so it is not counted.
  counts.bitmaps = static_cast<int>(gdi().bitmaps.size());
  return counts;
}
