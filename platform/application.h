// The application object of the class library, and the program's entry
// point. The layer's own main calls WinMain, which the program defines, with
// the program's instance, no previous instance, the command line and a show
// state; WinMain's result is the exit status.
#ifndef TARVIK_PLATFORM_APPLICATION_H_
#define TARVIK_PLATFORM_APPLICATION_H_

#include <string>

#include "platform/system.h"
#include "platform/window.h"

class TDialog;

// The status of an application whose main window could not be made.
const int EM_INVALIDMAINWINDOW = -1;

class TApplication {
 public:
  // `AName` is copied. The new object is the process's application object
  // (GetApplicationObject) until it is destroyed.
  TApplication(LPCSTR AName, HINSTANCE AnInstance, HINSTANCE APrevInstance,
               LPSTR ACmdLine, int ACmdShow);
  // Deletes a main window that it still holds.
  virtual ~TApplication();
  // It owns its main window: it is never copied.
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // InitApplication (for the first instance), InitInstance, then the
  // message loop, whose quit code becomes Status. When the main window
  // cannot be made, shows an error box, sets Status nonzero and does not
  // loop.
  virtual void Run();
  virtual void InitApplication();
  // InitMainWindow, then creates the main window and shows it with nCmdShow.
  virtual void InitInstance();
  // Makes MainWindow: here a plain TWindow titled with the name.
  virtual void InitMainWindow();
  // Runs until the quit message; returns its code.
  virtual int MessageLoop();

  // Runs `ADialog` modally, deletes it and returns its result.
  int ExecDialog(TDialog* ADialog);

  LPCSTR Name() const { return name_.c_str(); }

  HINSTANCE hInstance;
  HINSTANCE hPrevInstance;
  LPSTR lpCmdLine;
  int nCmdShow;
  TWindow* MainWindow;
  int Status;

 private:
  std::string name_;
};

// The application object of this process, or nullptr.
TApplication* GetApplicationObject();

// The program's entry point, defined by the program.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine,
            int nCmdShow);

#endif  // TARVIK_PLATFORM_APPLICATION_H_
