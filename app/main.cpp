#include "CZettelkramApp.h"

int main(int argc, char** argv)
{
    CZettelkramApp::PrepareCommandLine(argc, argv);
    CZettelkramApp app(argc, argv);
    if (!app.InitInstance())
        return 1;
    return app.exec();
}
