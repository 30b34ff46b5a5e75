// The help viewer of tarvik.exe and WinHelp, which starts it.
#include "platform/win32/help_viewer.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/win32/text.h"
#include "platform/win32/windows_api.h"

// Shows a help file as plain text in a window that belongs to a second process of the same
// program. WinHelp brings an open viewer forward, or starts the executable again with the help
// option and the file's path. In the viewer, RunHelpViewer reads the file, has HelpText turn its
// HTML into text with line breaks and underlined headings, and puts that into a read-only edit
// field. ViewerProc keeps the field fitted to the window and focused, and ends the message loop
// when the window is destroyed.
const wchar_t kShowHelpOption[] = L"--show-help";
const wchar_t kHelpViewerClass[] = L"TarvikHelp";

namespace {

// The child id given to the text field at creation, by which ViewerProc finds it again.
const int kViewerId = 1;

// The entity that starts at `html[at]` ("&amp;"), as text; its length
// into *length. Unknown ones stand as they are.
std::wstring Entity(const std::string& html, size_t at, size_t* length) {
  static const struct {
    const char* name;
    const wchar_t* text;
  } kEntities[] = {{"&amp;", L"&"},   {"&lt;", L"<"},   {"&gt;", L">"},
                   {"&quot;", L"\""}, {"&nbsp;", L" "}, {"&#39;", L"'"}};
  for (const auto& e : kEntities) {
    size_t n = std::char_traits<char>::length(e.name);
    // The semicolon is part of the match, and a name cut off by the end of `html` does not match.
    if (html.compare(at, n, e.name) == 0) {
      *length = n;
      return e.text;
    }
  }
  *length = 1;
  // Only the ampersand is consumed, so the caller reads the rest as ordinary characters: "&copy;"
  // comes out unchanged.
  return L"&";
}

LRESULT CALLBACK ViewerProc(HWND window, UINT message, WPARAM wParam,
                            LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      MoveWindow(GetDlgItem(window, kViewerId), 0, 0, LOWORD(lParam),
                 HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      // The frame has no use for the keyboard; passing the focus on lets the keys scroll the text.
      SetFocus(GetDlgItem(window, kViewerId));
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// One pass over the HTML: tags become line breaks and marks, runs of white space shrink to one
// space, and the rest is copied. The result ends in exactly one line break, even for empty input.
std::wstring HelpText(const std::string& html) {
  std::wstring text, pending;  // pending: a space not yet written
  size_t at = 0;
  auto line_break = [&](int lines) {
    // A space waiting at the end of a line is dropped, not written before the break.
    pending.clear();
    // No break at the top, and never more than `lines` in a row.
    while (!text.empty() && lines > 0) {
      size_t n = text.size();
      int have = 0;
      // Counts the breaks already at the end. With "abc\r\n" and `lines` 2 it finds one, adds one
      // and stops, so a closing tag followed by an opening one still gives a single blank line.
      while (n >= 2 && text.compare(n - 2, 2, L"\r\n") == 0) {
        ++have;
        n -= 2;
      }
      if (have >= lines) break;
      text += L"\r\n";
    }
  };
  bool in_head = false;
  while (at < html.size()) {
    char c = html[at];
    if (c == '<') {
      size_t end = html.find('>', at);
      // A tag that is never closed ends the conversion; the text before it is kept.
      if (end == std::string::npos) break;
      std::string tag = html.substr(at + 1, end - at - 1);
      at = end + 1;
      std::string name;
      // The name stops at the first white space and is lowered, so "P class=x" counts as "p".
      for (char t : tag) {
        if (std::isspace(static_cast<unsigned char>(t))) break;
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(t)));
      }
      if (name == "head") in_head = true;
      if (name == "/head") in_head = false;
      // A heading is underlined, = for the title and - for a section.
      if (name == "/h1" || name == "/h2") {
        // Measures the last line written so far, so this must come before the line break below.
        // "Index" in an h1 gets five "=" signs on the next line.
        size_t start = text.rfind(L'\n');
        size_t length =
            text.size() - (start == std::wstring::npos ? 0 : start + 1);
        text += L"\r\n" + std::wstring(length, name == "/h1" ? L'=' : L'-');
      }
      if (name == "h1" || name == "h2" || name == "p" || name == "ul" ||
          name == "/ul" || name == "/h1" || name == "/h2" || name == "/p" ||
          name == "dl" || name == "/dl" || name == "dt")
        line_break(2);
      else if (name == "br" || name == "br/")
        line_break(1);
      else if (name == "li") {
        line_break(1);
        text += L"  \x2022 ";
      } else if (name == "dd") {
        // A term's meaning, on the lines after it, indented.
        line_break(1);
        text += L"    ";
      }
      continue;
    }
    size_t length = 1;
    std::wstring piece;
    if (c == '&') {
      piece = Entity(html, at, &length);
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      // White space is held back until a character follows it. None is kept at the start of the
      // text, of a line, or after a space, such as the one behind a bullet.
      if (!text.empty() && text.back() != L'\n' && text.back() != L' ')
        pending = L" ";
      ++at;
      continue;
    } else {
      // One UTF-8 character, whole.
      while (at + length < html.size() && (html[at + length] & 0xC0) == 0x80)
        ++length;
      piece = Wide(html.substr(at, length));
    }
    // Moves on before the head check, since skipping without advancing would loop for ever.
    at += length;
    if (in_head) continue;
    text += pending + piece;
    pending.clear();
  }
  // Closing tags leave blank lines at the end; they are removed before the final break is added.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
    text.pop_back();
  return text + L"\r\n";
}

int RunHelpViewer(HINSTANCE instance, const std::string& file) {
  // Opened before any window is made, so a missing file gives a message and the result 1 with
  // nothing else on screen.
  std::ifstream in(Wide(file).c_str(), std::ios::binary);
  if (!in) {
    std::string text = "Cannot find the help file " + file + ".";
    MessageBox(nullptr, text.c_str(), "Help", MB_OK | MB_ICONHAND);
    return 1;
  }
  std::ostringstream html;
  html << in.rdbuf();

  WNDCLASSW wc = {};
  wc.lpfnWndProc = ViewerProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, "ICON_1");
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = kHelpViewerClass;
  if (!RegisterClassW(&wc)) return 1;
  HWND window = CreateWindowExW(0, kHelpViewerClass, L"Tarvik Help",
                                WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, 560, 440,
                                nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  // The text as a read-only field: it scrolls, wraps to the window's width
  // and can be copied from.
  HWND view =
      CreateWindowExW(0, L"EDIT", HelpText(html.str()).c_str(),
                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE |
                          ES_READONLY | ES_AUTOVSCROLL,
                      0, 0, 0, 0, window,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kViewerId)),
                      instance, nullptr);
  if (!view) return 1;
  // The field is created with no size and gets it from WM_SIZE; the font is set before the window
  // is first shown.
  SendMessageW(view, WM_SETFONT,
               reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  MSG msg;
  // GetMessageW gives 0 for the quit message and -1 for an error, and either ends the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

BOOL WinHelp(HWND, LPCSTR helpFile, UINT, DWORD) {
  if (!helpFile) return FALSE;
  // One viewer: an open one comes to the front.
  if (HWND open = FindWindowW(kHelpViewerClass, nullptr)) {
    // Bringing a minimized window to the foreground does not open it, so it is restored first.
    if (IsIconic(open)) ShowWindow(open, SW_RESTORE);
    SetForegroundWindow(open);
    return TRUE;
  }
  wchar_t self[MAX_PATH + 1];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
  // A path too long for the buffer is cut and reported as MAX_PATH + 1 characters, and is refused
  // here.
  if (n == 0 || n > MAX_PATH) return FALSE;
  std::wstring program(self, n);
  // A bare name is the file beside the program.
  std::wstring file = Wide(helpFile);
  if (file.find_first_of(L"\\/:") == std::wstring::npos)
    file = program.substr(0, program.find_last_of(L"\\/") + 1) + file;
  std::wstring command =
      L"\"" + program + L"\" " + kShowHelpOption + L" \"" + file + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  // CreateProcessW may write to the command line, so it gets the string's own buffer, not a
  // constant.
  if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &process))
    return FALSE;
  // Closing the handles does not end the viewer; it lets the system free its records once the
  // viewer exits.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return TRUE;
}
