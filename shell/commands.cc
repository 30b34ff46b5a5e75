// The Encode and Decode commands' work on a typed path: the encoded file's
// name, the conversion, the completion message, and closing every stream.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/file_name.h"
#include "platform/message_box.h"
#include "shell/tarvik_window.h"

std::string encoded_name(const char* source) {
  while (*source == ' ') ++source;
  return split_path_name(source, true).name.substr(0, 8) + ".b64";
}

int TMyWindow::EncodeFile(const char* source) {
  std::string dest = encoded_name(source);
  std::vector<char> fileOut(dest.begin(), dest.end());
  fileOut.push_back('\0');
  int error = code_main(1, source, fileOut.data());
  if (error == 0) {
    std::string text = "Encoded file is " + dest + ".";
    MessageBox(HWindow, text.c_str(), "Encode complete.", MB_OK);
  }
  // code_main has closed and checked its streams when it succeeded and has
  // reported its failure otherwise; this closes whatever a failure left open.
  Streams().CloseAll();
  return error;
}

int TMyWindow::DecodeFile(const char* source) {
  std::vector<char> dest(std::max<size_t>(80, std::strlen(source) + 1), '\0');
  int error = code_main(0, source, dest.data());
  if (error == 0) {
    std::string text = std::string("Decoded file is ") + dest.data() + ".";
    MessageBox(HWindow, text.c_str(), "Decode complete.", MB_OK);
  }
  Streams().CloseAll();
  return error;
}
