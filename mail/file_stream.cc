// The GMime stream class over a File: reads at the stream's position within
// its bounds, seeks by arithmetic; writes are refused (the mail is only
// read).
#include "mail/file_stream.h"

#include <cerrno>

namespace {

// What a stream and its substreams share: the file, its size, the errno of
// the last failed read.
struct Shared {
  std::shared_ptr<File> file;
  long long size;
  // A later failed read replaces the value and a successful one leaves it alone, so it stays until
  // TakeFileStreamError clears it.
  int error = 0;
};

}  // namespace

extern "C" {

typedef struct _TarvikFileStream {
  GMimeStream parent;
  // A pointer to the shared_ptr, because GObject allocates this struct as plain memory and runs no
  // C++ constructor or destructor on it: make() creates it and stream_finalize deletes it.
  std::shared_ptr<Shared>* shared;  // owned; null only while constructed
  gboolean eos;
} TarvikFileStream;

typedef struct _TarvikFileStreamClass {
  GMimeStreamClass parent_class;
} TarvikFileStreamClass;

GType tarvik_file_stream_get_type(void);

}  // extern "C"

G_DEFINE_TYPE(TarvikFileStream, tarvik_file_stream, GMIME_TYPE_STREAM)

namespace {

TarvikFileStream* self(GMimeStream* s) {
  return G_TYPE_CHECK_INSTANCE_CAST(s, tarvik_file_stream_get_type(),
                                    TarvikFileStream);
}

// The offset in the file where reads stop; a bound_end of -1 means no bound, so the size given to
// NewFileStream counts.
long long end_of(GMimeStream* s) {
  return s->bound_end != -1 ? s->bound_end : (*self(s)->shared)->size;
}

ssize_t stream_read(GMimeStream* s, char* buf, size_t len) {
  TarvikFileStream* f = self(s);
  long long end = end_of(s);
  if (s->position >= end) {
    f->eos = TRUE;
    return 0;
  }
  // With an end of 100 and the position at 90, a request for 64 bytes is cut to 10, so a part's
  // stream never reads into the next part.
  if (static_cast<long long>(len) > end - s->position)
    len = static_cast<size_t>(end - s->position);
  Shared& shared = **f->shared;
  long got = shared.file->ReadAt(buf, len, s->position);
  // Position and eos stay as they were, so stream_eos still answers false and a caller such as
  // LineReader can tell the failure from the end.
  if (got < 0) {
    shared.error = errno;
    return -1;
  }
  // The file gave nothing before the expected end; without the flag, stream_eos would go by the
  // position and answer false.
  if (got == 0) f->eos = TRUE;
  s->position += got;
  return got;
}

ssize_t stream_write(GMimeStream*, const char*, size_t) {
  errno = EBADF;
  return -1;
}

int stream_flush(GMimeStream*) { return 0; }
// The File stays open, since other streams may share it; it goes with the last reference to
// Shared.
int stream_close(GMimeStream*) { return 0; }

gboolean stream_eos(GMimeStream* s) {
  return self(s)->eos || s->position >= end_of(s);
}

int stream_reset(GMimeStream* s) {
  s->position = s->bound_start;
  self(s)->eos = FALSE;
  return 0;
}

// Offsets count from the start of the file, in a substream too. Without a bound_end a seek may
// pass the file's size, and the next read then returns 0.
gint64 stream_seek(GMimeStream* s, gint64 offset, GMimeSeekWhence whence) {
  gint64 to = offset;
  if (whence == GMIME_STREAM_SEEK_CUR) to = s->position + offset;
  if (whence == GMIME_STREAM_SEEK_END) to = end_of(s) + offset;
  if (to < s->bound_start || (s->bound_end != -1 && to > s->bound_end)) {
    errno = EINVAL;
    return -1;
  }
  s->position = to;
  self(s)->eos = FALSE;
  return to;
}

gint64 stream_tell(GMimeStream* s) { return s->position; }

gint64 stream_length(GMimeStream* s) { return end_of(s) - s->bound_start; }

GMimeStream* make(const std::shared_ptr<Shared>& shared, gint64 start,
                  gint64 end) {
  TarvikFileStream* f = static_cast<TarvikFileStream*>(
      g_object_new(tarvik_file_stream_get_type(), nullptr));
  f->shared = new std::shared_ptr<Shared>(shared);
  g_mime_stream_construct(GMIME_STREAM(f), start, end);
  return GMIME_STREAM(f);
}

// The new stream gets its own position and eos but the same Shared, so a read that fails in it is
// also seen through its parent.
GMimeStream* stream_substream(GMimeStream* s, gint64 start, gint64 end) {
  return make(*self(s)->shared, start, end);
}

void stream_finalize(GObject* object) {
  TarvikFileStream* f = reinterpret_cast<TarvikFileStream*>(object);
  delete f->shared;
  f->shared = nullptr;
  G_OBJECT_CLASS(tarvik_file_stream_parent_class)->finalize(object);
}

}  // namespace

static void tarvik_file_stream_class_init(TarvikFileStreamClass* klass) {
  GMimeStreamClass* stream = GMIME_STREAM_CLASS(klass);
  stream->read = stream_read;
  stream->write = stream_write;
  stream->flush = stream_flush;
  stream->close = stream_close;
  stream->eos = stream_eos;
  stream->reset = stream_reset;
  stream->seek = stream_seek;
  stream->tell = stream_tell;
  stream->length = stream_length;
  stream->substream = stream_substream;
  G_OBJECT_CLASS(klass)->finalize = stream_finalize;
}

// Runs inside g_object_new, before make() sets the pointer.
static void tarvik_file_stream_init(TarvikFileStream* f) {
  f->shared = nullptr;
  f->eos = FALSE;
}

GMimeStream* NewFileStream(std::shared_ptr<File> file, long long size) {
  auto shared = std::make_shared<Shared>();
  shared->file = std::move(file);
  shared->size = size;
  return make(shared, 0, -1);
}

int TakeFileStreamError(GMimeStream* stream) {
  Shared& shared = **self(stream)->shared;
  int error = shared.error;
  shared.error = 0;
  return error;
}
