#include "CCursorBlinkLimit.h"
#include "CZettelkramApp.h"

int main(int argc, char** argv)
{
    CZettelkramApp::PrepareCommandLine(argc, argv);
    CZettelkramApp app(argc, argv);
    if (!app.InitInstance())
        return 1;
    const CCursorBlinkLimit blinkLimit;
    return app.exec();
}
