// Encoded words and quoted parameters that hold them.
#include "mail/encoded_words.h"

#include <cstring>

#include "mail/names.h"

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string decode_words(const std::string& text) {
  std::string out;
  bool after_word = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t start = text.find("=?", at);
    size_t q1 = start == std::string::npos ? start : text.find('?', start + 2);
    size_t q2 = q1 == std::string::npos ? q1 : text.find('?', q1 + 1);
    size_t end = q2 == std::string::npos ? q2 : text.find("?=", q2 + 1);
    if (end == std::string::npos) return out + text.substr(at);
    std::string between = text.substr(at, start - at);
    bool blank = between.find_first_not_of(" \t") == std::string::npos;
    if (!(after_word && blank)) out += between;
    std::string word = text.substr(start, end + 2 - start);
    char* decoded = g_mime_utils_header_decode_text(nullptr, word.c_str());
    out += decoded ? decoded : word;
    g_free(decoded);
    after_word = true;
    at = end + 2;
  }
  return out;
}

std::string encoded_words_param(GMimeObject* object, const char* header,
                                const char* param) {
  GMimeHeaderList* list = g_mime_object_get_header_list(object);
  GMimeHeader* h = list ? g_mime_header_list_get_header(list, header) : nullptr;
  const char* raw = h ? g_mime_header_get_raw_value(h) : nullptr;
  if (!raw || !std::strstr(raw, "=?")) return "";
  // The RFC 2231 form of the parameter, which GMime decodes, comes first.
  if (lower(raw).find(std::string(param) + "*") != std::string::npos) return "";
  std::string v;
  for (const char* p = raw; *p; ++p)
    if (*p != '\r' && *p != '\n') v += *p;  // unfolded
  std::string key = lower(v), want = std::string(param) + "=";
  for (size_t at = key.find(want); at != std::string::npos;
       at = key.find(want, at + 1)) {
    if (at > 0 && key[at - 1] != ';' && key[at - 1] != ' ' &&
        key[at - 1] != '\t')
      continue;
    size_t q = at + want.size();
    while (q < v.size() && (v[q] == ' ' || v[q] == '\t')) ++q;
    if (q >= v.size() || v[q] != '"') return "";
    std::string quoted;
    for (++q; q < v.size() && v[q] != '"'; ++q) {
      if (v[q] == '\\' && q + 1 < v.size()) ++q;
      quoted += v[q];
    }
    if (quoted.find("=?") == std::string::npos) return "";
    return decode_words(quoted);
  }
  return "";
}

std::string part_file_name(GMimePart* part) {
  // Content-Disposition's filename first, then Content-Type's name.
  GMimeObject* object = GMIME_OBJECT(part);
  std::string raw_name =
      encoded_words_param(object, "Content-Disposition", "filename");
  GMimeContentDisposition* disposition =
      g_mime_object_get_content_disposition(object);
  const char* from_disposition =
      disposition
          ? g_mime_content_disposition_get_parameter(disposition, "filename")
          : nullptr;
  if (raw_name.empty() && from_disposition) raw_name = from_disposition;
  if (raw_name.empty())
    raw_name = encoded_words_param(object, "Content-Type", "name");
  if (raw_name.empty()) {
    const char* n = g_mime_part_get_filename(part);
    raw_name = n ? n : "";
  }
  return safe_name(raw_name);
}
