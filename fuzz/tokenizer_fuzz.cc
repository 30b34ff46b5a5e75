// Fuzz target: the header-line tokenizer on an arbitrary line with an
// arbitrary sequence of requests.
//
// Input: byte 0 gives the line's length (modulo 80, so at most 79 bytes);
// the line follows, cut at its first NUL. The next byte gives the length of a
// keyword (modulo 40), which follows, cut at its first NUL. Every byte after
// that is one request: its low 3 bits pick the kind (NONE, BLANKS, PUNCT,
// TAG, NAME, CONTENT, or the values -1 and 6 that no kind has), and bit 7
// first sets the TOKEN's type to NONE, as the decoder does for a new line.
// Without bit 7, bit 6 first puts the kind that bits 3 to 5 pick into the
// TOKEN's type, as no caller does: the call must still return and stay inside
// the line, and the words are compared with the model again from the next
// fresh scan on.
//
// The line, the keyword and the copies handed to fixname each live in a heap
// block of exactly their length and NUL, so that AddressSanitizer stops any
// read or write past the NUL. After every call the TOKEN is checked against
// the line and against a plain model of the line's words, kinds and stop
// character; compare_token is checked on that word against the decoder's
// keywords and the fuzzed one, IsPunct on every byte, and fixname on the line
// and on the keyword.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/tokenizer.h"
#include "fuzz/fuzz_util.h"

namespace {

// A NUL-terminated copy of `bytes` in a block of exactly that size.
std::unique_ptr<char[]> exact_copy(const std::string& bytes) {
  std::unique_ptr<char[]> p(new char[bytes.size() + 1]);
  std::memcpy(p.get(), bytes.data(), bytes.size());
  p[bytes.size()] = '\0';
  return p;
}

bool word_char(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z') || c == '-' || c == '.' || c == '/';
}
bool stop_char(unsigned char c) { return c < 0x20 || c >= 0x80; }
bool other_punct(unsigned char c) {
  return c != ' ' && !stop_char(c) && !word_char(c);
}

struct Word {
  TOKENTYPE kind;
  int index;
  int length;
};

// The words of a line and the position of the stop character that ends the
// scan, by the kind rule: the first word (after the leading blanks, possibly
// empty) is the TAG; every later word is a NAME or a CONTENT as the last
// punctuation run before it that begins with ";" or "=" says, or else as the
// word before says (NAME after TAG and CONTENT, CONTENT after NAME).
struct LineModel {
  std::vector<Word> words;
  int stop = 0;

  explicit LineModel(const unsigned char* line) {
    int pos = 0;
    while (line[pos] == ' ') ++pos;
    int start = pos;
    while (word_char(line[pos])) ++pos;
    words.push_back({TAG, start, pos - start});
    TOKENTYPE before = TAG;
    TOKENTYPE sep = NONE;
    for (;;) {
      unsigned char c = line[pos];
      if (stop_char(c)) break;
      if (c == ' ') {
        ++pos;
      } else if (other_punct(c)) {
        if (c == ';') sep = NAME;
        if (c == '=') sep = CONTENT;
        while (other_punct(line[pos])) ++pos;
      } else {
        TOKENTYPE kind = sep != NONE ? sep : before == NAME ? CONTENT : NAME;
        start = pos;
        while (word_char(line[pos])) ++pos;
        words.push_back({kind, start, pos - start});
        before = kind;
        sep = NONE;
      }
    }
    stop = pos;
  }
};

const TOKENTYPE kRequests[8] = {NONE,
                                BLANKS,
                                PUNCT,
                                TAG,
                                NAME,
                                CONTENT,
                                static_cast<TOKENTYPE>(-1),
                                static_cast<TOKENTYPE>(6)};

const char* const kKeywords[] = {"Content-Type", "name",
                                 "Content-transfer-encoding", "base64", ""};

unsigned char upper(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 0x20) : c;
}

bool model_compare(const char* word, int length, const char* key) {
  if (length <= 0 || static_cast<size_t>(length) > std::strlen(key))
    return false;
  for (int i = 0; i < length; ++i)
    if (upper(word[i]) != upper(key[i])) return false;
  return true;
}

std::string describe(const std::string& line, const TOKEN& t) {
  return "line \"" + line + "\": type " + std::to_string(t.type) + " index " +
         std::to_string(t.index) + " length " + std::to_string(t.length);
}

void check_fixname(const std::string& name) {
  std::unique_ptr<char[]> copy = exact_copy(name);
  fixname(copy.get());
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = name[i];
    char want = word_char(c) ? name[i] : '\0';
    FUZZ_CHECK(copy[i] == want,
               "fixname at " + std::to_string(i) + " of \"" + name + "\"");
  }
  FUZZ_CHECK(copy[name.size()] == '\0',
             "fixname moved the NUL of \"" + name + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t at = 0;
  size_t want = data[at++] % 80;
  want = std::min(want, size - at);
  std::string line(reinterpret_cast<const char*>(data + at), want);
  at += want;
  line.resize(std::strlen(line.c_str()));
  std::string keyword;
  if (at < size) {
    want = data[at++] % 40;
    want = std::min(want, size - at);
    keyword.assign(reinterpret_cast<const char*>(data + at), want);
    at += want;
    keyword.resize(std::strlen(keyword.c_str()));
  }

  static bool classes_checked = false;
  if (!classes_checked) {
    for (size_t i = 0; i < 256; ++i)
      FUZZ_CHECK(IsPunct(static_cast<char>(i)) == (word_char(i) ? 0 : 1),
                 "IsPunct of byte " + std::to_string(i));
    classes_checked = true;
  }

  std::unique_ptr<char[]> buf = exact_copy(line);
  std::vector<std::string> texts(std::begin(kKeywords), std::end(kKeywords));
  texts.push_back(keyword);
  std::vector<std::unique_ptr<char[]>> keys;
  for (const std::string& k : texts) keys.push_back(exact_copy(k));
  const LineModel model(reinterpret_cast<const unsigned char*>(line.c_str()));
  const int len = static_cast<int>(line.size());

  TOKEN token = {nullptr, 0, 0, NONE};
  int last = -1;        // the model's word that the scan returned last
  bool in_step = true;  // the scan is one the model follows
  for (; at < size; ++at) {
    if (data[at] & 0x80) {
      token.type = NONE;
      last = -1;
      in_step = true;
    } else if (data[at] & 0x40) {
      token.type = kRequests[(data[at] >> 3) & 7];
      in_step = token.type == NONE;
      last = -1;
    }
    TOKENTYPE request = kRequests[data[at] & 7];
    acquire_token(buf.get(), request, &token);

    FUZZ_CHECK(std::memcmp(buf.get(), line.c_str(), line.size() + 1) == 0,
               "acquire_token changed the line \"" + line + "\"");
    FUZZ_CHECK(token.type == NONE || token.type == TAG || token.type == NAME ||
                   token.type == CONTENT,
               describe(line, token));
    FUZZ_CHECK(token.index >= 0 && token.length >= 0 &&
                   token.index + token.length <= len,
               describe(line, token));
    FUZZ_CHECK(token.text == buf.get() + token.index, describe(line, token));
    for (size_t k = 0; k < texts.size(); ++k)
      FUZZ_CHECK(
          compare_token(&token, keys[k].get()) ==
              (model_compare(token.text, token.length, texts[k].c_str()) ? 1
                                                                         : 0),
          describe(line, token) + " against \"" + texts[k] + "\"");

    if (!in_step) {
      in_step = token.type == NONE;
      continue;
    }
    // The word the model expects: the next one of the requested kind, or the
    // end of the scan at the stop character.
    Word expect = {NONE, model.stop, 0};
    bool any = request == NONE;
    bool kind = request == TAG || request == NAME || request == CONTENT;
    if (any || kind) {
      for (size_t k = static_cast<size_t>(last + 1); k < model.words.size();
           ++k) {
        if (any || model.words[k].kind == request) {
          expect = model.words[k];
          last = static_cast<int>(k);
          break;
        }
      }
    }
    if (expect.kind == NONE) last = -1;
    FUZZ_CHECK(token.type == expect.kind && token.index == expect.index &&
                   token.length == expect.length,
               describe(line, token) + "; expected type " +
                   std::to_string(expect.kind) + " index " +
                   std::to_string(expect.index) + " length " +
                   std::to_string(expect.length) + " for request " +
                   std::to_string(request));
  }

  check_fixname(line);
  check_fixname(keyword);
  return 0;
}
