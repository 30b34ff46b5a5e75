// parse_parts: GMime's parser over the mail or its skeleton, the leaf parts
// walked depth first, forwarded messages included.
#include "tests/support/mime_parts.h"

#include <gmime/gmime.h>

namespace {

// Lists the leaf parts that GMime finds in a mail, with their headers and body bounds. parse_parts
// puts a memory stream over the mail or the skeleton's text, draws one message from the parser, or
// in an mbox one after another, and hands its top object to Walk::Visit. Visit recurses down to
// the leaves and appends them to the vector that parse_parts returns. Bounds pass through InMail,
// so both readings give offsets in the mail.
struct Walk {
  const Skeleton* skeleton;
  int message;
  std::vector<ParsedPart>* parts;

  int64_t InMail(int64_t at) const {
    return skeleton ? skeleton->ToMail(at) : at;
  }

  // A child adds its number to the path and a forwarded message adds "m": the first leaf of a
  // multipart forwarded as part 2 is "2.m.1". A body that is no container has an empty path and
  // becomes "1".
  void Visit(GMimeObject* object, const std::string& path) {
    std::string sub = path.empty() ? "" : path + ".";
    if (GMIME_IS_MULTIPART(object)) {
      GMimeMultipart* m = GMIME_MULTIPART(object);
      for (int i = 0; i < g_mime_multipart_get_count(m); ++i)
        Visit(g_mime_multipart_get_part(m, i), sub + std::to_string(i + 1));
    } else if (GMIME_IS_MESSAGE_PART(object)) {
      GMimeMessage* inner =
          g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
      if (inner && g_mime_message_get_mime_part(inner))
        Visit(g_mime_message_get_mime_part(inner), sub + "m");
    } else if (GMIME_IS_PART(object)) {
      // The bounds stay -2 when a part has no content stream, which keeps that case apart from an
      // end of -1.
      ParsedPart p{message, path.empty() ? "1" : path, "", -2, -2};
      char* headers = g_mime_object_get_headers(object, nullptr);
      p.headers = headers ? headers : "";
      g_free(headers);
      GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
      GMimeStream* s =
          content ? g_mime_data_wrapper_get_stream(content) : nullptr;
      if (s) {
        p.start = InMail(s->bound_start);
        p.end = InMail(s->bound_end);
      }
      parts->push_back(p);
    }
  }
};

}  // namespace

std::string describe(const ParsedPart& p) {
  return std::to_string(p.message) + " " + p.path + " [" +
         std::to_string(p.start) + ", " + std::to_string(p.end) + ") " +
         p.headers;
}

std::vector<ParsedPart> parse_parts(const std::string& mail, bool mbox,
                                    const Skeleton* skeleton) {
  static const bool ready = (g_mime_init(), true);
  (void)ready;
  std::vector<ParsedPart> parts;
  const std::string& text = skeleton ? skeleton->text() : mail;
  GMimeStream* stream =
      g_mime_stream_mem_new_with_buffer(text.data(), text.size());
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  // With a persistent stream the parts' contents are windows on this stream, so bound_start and
  // bound_end are offsets in the parsed text; otherwise they would be loaded into memory of their
  // own.
  g_mime_parser_set_persist_stream(parser, TRUE);
  if (mbox) g_mime_parser_set_format(parser, GMIME_FORMAT_MBOX);
  Walk walk{skeleton, 0, &parts};
  do {
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    if (!message) break;
    ++walk.message;
    if (GMimeObject* body = g_mime_message_get_mime_part(message))
      walk.Visit(body, "");
    g_object_unref(message);
  } while (mbox && !g_mime_parser_eos(parser));
  g_object_unref(parser);
  g_object_unref(stream);
  return parts;
}
