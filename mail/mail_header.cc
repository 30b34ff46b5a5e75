// The MIME header of a file sent as a mail's attachment, written by GMime.
#include "mail/mail_header.h"

#include <gio/gio.h>
#include <gmime/gmime.h>
#include <sys/mman.h>

#include <cstring>
#include <memory>
#include <new>

#include "engine/control_chars.h"
#include "mail/gmime_ptr.h"

namespace {

struct FreeText {
  void operator()(char* p) const { g_free(p); }
};
using GText = std::unique_ptr<char, FreeText>;

// The name as a header parameter carries it: valid UTF-8, without the
// control characters that would end or split its header line.
std::string parameter_name(const std::string& name) {
  GText valid(g_utf8_make_valid(name.data(), name.size()));
  return replace_control_chars(valid.get(), '_');
}

// GIO's reader of the shared MIME database does not check its allocations:
// a calloc that fails is a null pointer it writes through (SIGSEGV), and
// where its cache cannot be mapped it reads the whole database in small
// allocations instead. A guess is made only where this much address space
// is free just before it: it takes 150 KiB with the cache (the mapping),
// 400 KiB without.
const size_t kRoomForTheDatabase = 1 << 20;

bool room_for_the_database() {
  void* room = mmap(nullptr, kRoomForTheDatabase, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (room == MAP_FAILED) return false;
  munmap(room, kRoomForTheDatabase);
  return true;
}

}  // namespace

MailHeader::MailHeader() { InitGMime(); }

std::string guess_mime_type(const std::string& name, const unsigned char* head,
                            size_t n) {
  if (!room_for_the_database()) throw std::bad_alloc();
  gboolean uncertain = FALSE;
  GText type(
      g_content_type_guess(name.c_str(), n ? head : nullptr, n, &uncertain));
  GText mime(type ? g_content_type_get_mime_type(type.get()) : nullptr);
  // The database's own names for what it cannot tell mean nothing to a
  // mail program.
  if (!mime || std::strchr(mime.get(), '/') == nullptr ||
      std::strcmp(mime.get(), "application/x-zerosize") == 0)
    return "application/octet-stream";
  std::string t = mime.get();
  // A message or a multipart in Base64 is no MIME at all: readers take it
  // for a message of its own and give no file back.
  if (t.compare(0, 8, "message/") == 0 || t.compare(0, 10, "multipart/") == 0)
    return "application/octet-stream";
  // A reader may turn the CR LF line ends of a text part into its own
  // (MIME's canonical text has CR LF): a text with CRs goes as bytes.
  if (t.compare(0, 5, "text/") == 0 && n > 0 && std::memchr(head, '\r', n))
    return "application/octet-stream";
  return t;
}

std::string MailHeader::Text(const std::string& name, const unsigned char* head,
                             size_t n) const {
  std::string type = guess_mime_type(name, head, n);
  size_t slash = type.find('/');
  std::string value = parameter_name(name);
  // GMime would label a name of Latin letters ISO-8859-15; UTF-8 is what
  // every reader of RFC 2231 knows.
  GPtr<GMimeContentType> content_type(g_mime_content_type_new(
      type.substr(0, slash).c_str(), type.substr(slash + 1).c_str()));
  g_mime_content_type_set_parameter(content_type.get(), "name", value.c_str());
  GPtr<GMimeContentDisposition> disposition(g_mime_content_disposition_new());
  g_mime_content_disposition_set_disposition(disposition.get(),
                                             GMIME_DISPOSITION_ATTACHMENT);
  g_mime_content_disposition_set_parameter(disposition.get(), "filename",
                                           value.c_str());
  for (GMimeParamList* list :
       {g_mime_content_type_get_parameters(content_type.get()),
        g_mime_content_disposition_get_parameters(disposition.get())})
    g_mime_param_set_charset(g_mime_param_list_get_parameter_at(list, 0),
                             "UTF-8");
  GPtr<GMimePart> part(g_mime_part_new());
  g_mime_object_set_content_type(GMIME_OBJECT(part.get()), content_type.get());
  g_mime_object_set_content_disposition(GMIME_OBJECT(part.get()),
                                        disposition.get());
  g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
  GMimeObject* object = GMIME_OBJECT(part.get());
  g_mime_object_prepend_header(object, "MIME-Version", "1.0", nullptr);
  GMimeFormatOptions* format = g_mime_format_options_new();
  g_mime_format_options_set_newline_format(format, GMIME_NEWLINE_FORMAT_DOS);
  GText headers(g_mime_object_get_headers(object, format));
  g_mime_format_options_free(format);
  return std::string(headers.get()) + "\r\n";
}
