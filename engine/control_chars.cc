// Control characters replaced in a name.
#include "engine/control_chars.h"

std::string replace_control_chars(std::string text, char replacement) {
  for (char& c : text)
    if (is_control_char(c)) c = replacement;
  return text;
}
