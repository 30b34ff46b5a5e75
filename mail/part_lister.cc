// Listing a part: its place, type, encoding, size in the mail and the
// name of each file it gives.
#include "mail/part_lister.h"

#include "mail/line_reader.h"
#include "mail/names.h"
#include "mail/uuencode.h"

void ListPart(const WalkedPart& part, OutputNames& names,
              ExtractListener& listener, ExtractReports& reports) {
  PartListing l;
  l.message = part.message;
  l.path = part.path;
  l.type = part.type;
  const char* encoding = g_mime_content_encoding_to_string(part.encoding);
  l.encoding = encoding ? encoding : "7bit";
  l.size = g_mime_stream_length(part.body);
  bool uu = part.encoding == GMIME_CONTENT_ENCODING_UUENCODE;
  if (!part.text_body && !uu) {
    l.name = names.Free(names.Next(part.name, part.type));
    names.Take(l.name);
    listener.Listed(l);
    return;
  }
  if (part.text_body) listener.Listed(l);  // the text itself, not written
  // Each uuencoded block is a file.
  LineReader lines(part.body);
  std::string line, block;
  while (lines.Next(&line)) {
    if (!uu_begin(line, &block)) continue;
    block = uu && !part.name.empty() ? part.name : safe_name(block);
    l.name = names.Free(names.Next(block, "application/octet-stream"));
    names.Take(l.name);
    l.encoding = "x-uuencode";
    listener.Listed(l);
  }
  if (!lines.status().ok())
    reports.Fail("Cannot read the file.", lines.status());
}
