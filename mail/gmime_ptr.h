// GPtr, a unique_ptr that drops a GObject reference, and GMime's one-time
// initialisation: what every file of the mail layer that speaks to GMime
// needs.
#ifndef TARVIK_MAIL_GMIME_PTR_H_
#define TARVIK_MAIL_GMIME_PTR_H_

#include <gmime/gmime.h>

#include <memory>

template <typename T>
struct GUnref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
// Owns one reference of a GObject (GMimeStream, GMimeParser, ...).
template <typename T>
using GPtr = std::unique_ptr<T, GUnref<T>>;

// Makes GMime ready, once per process, before its first use.
inline void InitGMime() {
  static const bool done = (g_mime_init(), true);
  (void)done;
}

#endif  // TARVIK_MAIL_GMIME_PTR_H_
