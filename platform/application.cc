// TApplication: starting the main window, the message loop, modal dialogs.
#include "platform/application.h"

#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/system.h"

namespace {

// The static local is set up on the first call, so even an application object built during static
// initialisation finds it ready. Returning a reference lets the constructor and destructor assign
// it.
TApplication*& current() {
  static TApplication* app = nullptr;
  return app;
}

}  // namespace

TApplication* GetApplicationObject() { return current(); }

TApplication::TApplication(LPCSTR AName, HINSTANCE AnInstance,
                           HINSTANCE APrevInstance, LPSTR ACmdLine,
                           int ACmdShow)
    : hInstance(AnInstance),
      hPrevInstance(APrevInstance),
      lpCmdLine(ACmdLine),
      nCmdShow(ACmdShow),
      MainWindow(nullptr),
      Status(0),
      name_(AName ? AName : "") {
  current() = this;
}

TApplication::~TApplication() {
  delete MainWindow;  // clears MainWindow
  // A later application object may have taken the slot; then this one leaves it alone.
  if (current() == this) current() = nullptr;
}

void TApplication::Run() {
  if (!hPrevInstance) InitApplication();
  // An InitApplication override can set Status nonzero to skip both this step and the loop; Run
  // then ends in the error box.
  if (Status == 0) InitInstance();
  if (Status == 0) {
    Status = MessageLoop();
  } else {
    MessageBeep(MB_ICONHAND);
    MessageBox(nullptr, "The main window could not be created.", Name(),
               MB_ICONHAND);
  }
}

void TApplication::InitApplication() {}

void TApplication::InitInstance() {
  InitMainWindow();
  if (MainWindow && MainWindow->Create()) {
    MainWindow->Show(nCmdShow);
  } else {
    Status = EM_INVALIDMAINWINDOW;
  }
}

void TApplication::InitMainWindow() {
  MainWindow = new TWindow(nullptr, Name());
}

int TApplication::MessageLoop() { return RunMessageLoop(); }

int TApplication::ExecDialog(TDialog* ADialog) {
  if (!ADialog) return IDCANCEL;
  int result = ADialog->Execute();
  // The dialog must come from new. Results that outlive it belong in the caller's storage, as with
  // TFileDialog's FilePath buffer.
  delete ADialog;
  return result;
}
