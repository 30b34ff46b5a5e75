// The program's entry point and its application object.
#include "engine/process.h"
#include "shell/app.h"
#include "shell/tarvik_window.h"

// Starts the program: the process is prepared before the application object exists, Run drives it,
// and its Status becomes the exit code.
void TMyApp::InitMainWindow() { MainWindow = new TMyWindow(nullptr, Name()); }

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine,
            int nCmdShow) {
  PrepareProcess();
  TMyApp MyApp("Tarvik", hInstance, hPrevInstance, lpCmdLine, nCmdShow);
  MyApp.Run();
  return MyApp.Status;
}
