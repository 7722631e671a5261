/*
 * Passes the command line to CDalvoApp::Run and returns its result.
 */
#include "app/dalvo_app.h"

int main(int argc, char** argv) {
  dalvo::CDalvoApp app;
  return app.Run(argc, argv);
}
