#include "CCursorBlinkLimit.h"
#include "CZettelkramApp.h"
#include "document/CDataPaths.h"

int main(int argc, char** argv)
{
    // Before Qt reads any of the base folders.
    CDataPaths::IgnoreRelativeBaseFolders();
    CZettelkramApp::PrepareCommandLine(argc, argv);
    CZettelkramApp app(argc, argv);
    if (!app.InitInstance())
        return app.StartExitCode();
    const CCursorBlinkLimit blinkLimit;
    // Every way out (the main window, the panel's Exit) ends the loop; the
    // learner may still keep counts that could not be saved.
    int nCode = 0;
    do
        nCode = app.exec();
    while (!app.MayQuit());
    return nCode;
}
