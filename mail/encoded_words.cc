// Encoded words, the parameters of a raw header that GMime mistakes, and
// the file name that a part gives.
#include "mail/encoded_words.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <vector>

#include "engine/alphabet.h"
#include "mail/names.h"

namespace {

const char kReplacement[] = "\xef\xbf\xbd";  // U+FFFD

// `bytes` in the charset `charset` (a MIME name, an RFC 2231 language
// after "*" allowed) as valid UTF-8, each byte that is no character of it
// replaced by U+FFFD. Bytes of no charset, of US-ASCII (a label that
// clients give UTF-8 too) or of one that iconv does not know are taken as
// UTF-8.
std::string to_utf8(const std::string& bytes, std::string charset) {
  charset = lower(charset.substr(0, charset.find('*')));
  if (charset.empty() || charset == "utf-8" || charset == "utf8" ||
      charset == "us-ascii")
    return valid_utf8(bytes);
  // GMime knows the MIME names of charsets; the C library's iconv, unlike
  // GMime's, fails for one it does not know instead of taking the locale's.
  iconv_t cd = iconv_open("UTF-8", g_mime_charset_iconv_name(charset.c_str()));
  if (cd == reinterpret_cast<iconv_t>(-1)) return valid_utf8(bytes);
  std::string out;
  char buffer[256];
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  bool flushed = false;
  while (!flushed) {
    char* o = buffer;
    size_t o_left = sizeof buffer;
    // With the input gone, one more call ends a stateful charset's shift.
    flushed = in_left == 0;
    size_t done = flushed ? iconv(cd, nullptr, nullptr, &o, &o_left)
                          : iconv(cd, &in, &in_left, &o, &o_left);
    out.append(buffer, o - buffer);
    if (done == static_cast<size_t>(-1) && errno != E2BIG && in_left > 0) {
      // EILSEQ, or EINVAL at a character cut short: the byte is none.
      out += kReplacement;
      ++in;
      --in_left;
    }
  }
  iconv_close(cd);
  return valid_utf8(out);
}

// `data`, the text of a "B" word, decoded into `*out`; false when it is no
// Base64: a byte of no symbol, a symbol after the padding, or a last
// symbol alone. Missing padding is no fault (clients leave it out).
bool decode_b(const std::string& data, std::string* out) {
  unsigned bits = 0;
  int held = 0;
  size_t symbols = 0, pads = 0;
  for (char c : data) {
    int value = symbol_value(static_cast<unsigned char>(c));
    if (value == kPadValue) {
      ++pads;
      continue;
    }
    if (value < 0 || pads > 0) return false;
    ++symbols;
    bits = (bits << 6 | value) & 0xFFF;
    held += 6;
    if (held >= 8) {
      held -= 8;
      *out += static_cast<char>(bits >> held & 0xFF);
    }
  }
  return symbols % 4 != 1 && pads <= 2 &&
         (pads == 0 || (symbols + pads) % 4 == 0);
}

// The value of the hexadecimal digit `c`, or -1.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// `data`, the text of a "Q" word, decoded into `*out`; false when a "=" is
// not followed by two hexadecimal digits.
bool decode_q(const std::string& data, std::string* out) {
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '_') {
      *out += ' ';
    } else if (data[i] != '=') {
      *out += data[i];
    } else {
      int high = i + 2 < data.size() ? hex_value(data[i + 1]) : -1;
      int low = high < 0 ? -1 : hex_value(data[i + 2]);
      if (low < 0) return false;
      *out += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return true;
}

// An RFC 2047 encoded word, "=?charset?B?text?=" or "...?Q?...", decoded
// to the bytes of its charset.
struct Word {
  std::string charset;
  std::string bytes;
  size_t end = 0;  // just after its "?="
};

// Reads the encoded word that starts at `text[start]` (at a "=?") into
// `*word`; false when none starts there or its text is damaged, which then
// stays text as it was written.
bool read_word(const std::string& text, size_t start, Word* word) {
  size_t q1 = text.find('?', start + 2);
  if (q1 == std::string::npos || q1 == start + 2 || q1 + 2 >= text.size() ||
      text[q1 + 2] != '?')
    return false;
  word->charset = text.substr(start + 2, q1 - start - 2);
  if (word->charset.find_first_of(" \t") != std::string::npos) return false;
  size_t q2 = text.find('?', q1 + 3);
  if (q2 == std::string::npos || q2 + 1 >= text.size() || text[q2 + 1] != '=')
    return false;
  std::string data = text.substr(q1 + 3, q2 - q1 - 3);
  char kind = text[q1 + 1];
  word->bytes.clear();
  word->end = q2 + 2;
  if (kind == 'B' || kind == 'b') return decode_b(data, &word->bytes);
  if (kind == 'Q' || kind == 'q') return decode_q(data, &word->bytes);
  return false;
}

// One parameter of a raw header, as written there.
struct RawParam {
  std::string name;        // in small letters
  std::string value;       // unquoted: a backslash quotes " and \ only
  bool backslash = false;  // a quoted value that held a backslash
};

// The parameters of the raw header value `raw` (folded, its type or
// disposition first), in their order; a piece without "=" is none.
std::vector<RawParam> raw_params(const char* raw) {
  std::string v;
  for (const char* p = raw; *p; ++p)
    if (*p != '\r' && *p != '\n') v += *p;  // unfolded
  auto trimmed = [](const std::string& s) {
    size_t first = s.find_first_not_of(" \t");
    return first == std::string::npos
               ? std::string()
               : s.substr(first, s.find_last_not_of(" \t") + 1 - first);
  };
  std::vector<RawParam> params;
  for (size_t at = v.find(';'); at != std::string::npos && at < v.size();) {
    size_t eq = v.find_first_of("=;", ++at);
    if (eq == std::string::npos || v[eq] == ';') {
      at = eq;
      continue;
    }
    RawParam p;
    p.name = lower(trimmed(v.substr(at, eq - at)));
    at = v.find_first_not_of(" \t", eq + 1);
    if (at != std::string::npos && v[at] == '"') {
      // Old clients wrote Windows paths in quotes with single backslashes:
      // a backslash before anything but " and \ is text.
      for (++at; at < v.size() && v[at] != '"'; ++at) {
        if (v[at] == '\\') {
          p.backslash = true;
          if (at + 1 < v.size() && (v[at + 1] == '"' || v[at + 1] == '\\'))
            ++at;
        }
        p.value += v[at];
      }
      at = v.find(';', at);
    } else {
      size_t end = at == std::string::npos ? at : v.find(';', at);
      if (at != std::string::npos) p.value = trimmed(v.substr(at, end - at));
      at = end;
    }
    params.push_back(p);
  }
  return params;
}

// `text` with its "%XX" made the bytes they stand for; a "%" before no two
// hexadecimal digits stays.
std::string percent_decoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    int high =
        text[i] == '%' && i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
    int low = high < 0 ? -1 : hex_value(text[i + 2]);
    if (low < 0) {
      out += text[i];
    } else {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return out;
}

// The RFC 2231 value of `param` among `params`: "param*" alone, or its
// pieces "param*0", "param*1*", ... in their order, "%XX" decoded in those
// that end in "*", and converted from the charset that the first names.
std::string rfc2231_value(const std::vector<RawParam>& params,
                          const std::string& param) {
  std::map<unsigned long, const RawParam*> pieces;
  const std::string prefix = param + "*";
  for (const RawParam& p : params) {
    if (p.name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string number = p.name.substr(prefix.size());
    if (!number.empty() && number.back() == '*') number.pop_back();
    if (number.empty() && p.name.back() == '*') {
      pieces.clear();
      pieces[0] = &p;  // the one value, in no pieces
      break;
    }
    if (number.empty() || number.size() > 6 ||
        number.find_first_not_of("0123456789") != std::string::npos)
      continue;
    pieces.emplace(std::stoul(number), &p);  // the first of a number counts
  }
  std::string charset, bytes;
  for (const auto& piece : pieces) {
    std::string value = piece.second->value;
    bool extended = piece.second->name.back() == '*';
    if (extended && piece.first == pieces.begin()->first) {
      size_t a = value.find('\'');
      size_t b = a == std::string::npos ? a : value.find('\'', a + 1);
      if (b != std::string::npos) {
        charset = value.substr(0, a);
        value.erase(0, b + 1);
      }
    }
    bytes += extended ? percent_decoded(value) : value;
  }
  return to_utf8(bytes, charset);
}

}  // namespace

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string decode_words(const std::string& text) {
  std::string out;
  std::string run, charset;  // the bytes of the last words, not converted
  bool after_word = false;
  size_t at = 0;  // text before it is in `out` or `run`
  size_t from = 0;
  for (;;) {
    size_t start = text.find("=?", from);
    Word word;
    if (start != std::string::npos && !read_word(text, start, &word)) {
      from = start + 1;  // no word here: text
      continue;
    }
    bool last = start == std::string::npos;
    std::string between = text.substr(at, (last ? text.size() : start) - at);
    bool blank = between.find_first_not_of(" \t") == std::string::npos;
    if (!last && after_word && blank && lower(word.charset) == lower(charset)) {
      // A character may go on in the next word of its charset.
      run += word.bytes;
    } else {
      if (after_word) out += to_utf8(run, charset);
      if (!(after_word && blank && !last)) out += between;
      if (last) return out;
      run = word.bytes;
      charset = word.charset;
    }
    after_word = true;
    at = from = word.end;
  }
}

std::string param_value(GMimeObject* object, const char* header,
                        const char* param, const char* parsed) {
  const std::string gmime = parsed ? parsed : "";
  GMimeHeaderList* list = g_mime_object_get_header_list(object);
  GMimeHeader* h = list ? g_mime_header_list_get_header(list, header) : nullptr;
  const char* raw = h ? g_mime_header_get_raw_value(h) : nullptr;
  if (!raw) return gmime;
  const std::vector<RawParam> params = raw_params(raw);
  const std::string extended = std::string(param) + "*";
  bool rfc2231 = false, nul = false;
  for (const RawParam& p : params) {
    if (p.name.compare(0, extended.size(), extended) != 0) continue;
    rfc2231 = true;
    nul = nul ||
          (p.name.back() == '*' && p.value.find("%00") != std::string::npos);
  }
  // The RFC 2231 form comes first, decoded here: GMime's value is a C
  // string that ends at a NUL, and where the bytes are no characters of
  // their charset, GMime's guess follows the locale of the environment.
  if (rfc2231) {
    std::string mine = rfc2231_value(params, param);
    return mine.empty() && !nul ? gmime : mine;
  }
  for (const RawParam& p : params) {
    if (p.name != param) continue;
    bool words = p.value.find("=?") != std::string::npos;
    if (!words && !p.backslash) return gmime;
    std::string text = p.value;
    bool raw_8bit = false;
    for (char c : text) raw_8bit = raw_8bit || (c & 0x80) != 0;
    // Raw 8-bit text: UTF-8 where it is, else Latin-1, whatever the locale.
    if (raw_8bit && valid_utf8(text) != text)
      text = to_utf8(text, "iso-8859-1");
    return words ? decode_words(text) : text;
  }
  return gmime;
}

std::string part_file_name(GMimeObject* object) {
  GMimeContentDisposition* disposition =
      g_mime_object_get_content_disposition(object);
  std::string name = param_value(
      object, "Content-Disposition", "filename",
      disposition
          ? g_mime_content_disposition_get_parameter(disposition, "filename")
          : nullptr);
  if (name.empty()) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    name = param_value(
        object, "Content-Type", "name",
        type ? g_mime_content_type_get_parameter(type, "name") : nullptr);
  }
  return safe_name(name);
}
