// TMyApp, Tarvik's application object: its one own step makes the main
// window.
#ifndef TARVIK_SHELL_APP_H_
#define TARVIK_SHELL_APP_H_

#include "platform/application.h"

class TMyApp : public TApplication {
 public:
  TMyApp(LPCSTR AName, HINSTANCE hInstance, HINSTANCE hPrevInstance,
         LPSTR lpCmdLine, int nCmdShow)
      : TApplication(AName, hInstance, hPrevInstance, lpCmdLine, nCmdShow) {}
  // A TMyWindow without a parent, titled with the application's name.
  void InitMainWindow() override;
};

#endif  // TARVIK_SHELL_APP_H_
