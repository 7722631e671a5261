#pragma once
// The application: command line, then the main window.
namespace dalvo {

class CDalvoApp {
 public:
  // Runs the program; returns the process exit code.
  int Run(int argc, char** argv);
};

}  // namespace dalvo
