#include "app/CZettelkramApp.h"
#include "document/CDataPaths.h"
#include "document/Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Window tests run headless, with the program's own application object, and
// with settings, installed fonts and the learner's grammar file in throwaway
// folders, never the user's own.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CZettelkramApp app(argc, argv);
    QTemporaryDir settingsDir;
    Settings::UseFolderForTests(settingsDir.path());
    QTemporaryDir fontsDir;
    CZettelkramApp::SetFontFolderForTests(fontsDir.path());
    QTemporaryDir userDir;
    CDataPaths::SetUserFolderForTests(userDir.path());
    QTemporaryDir stateDir;
    CDataPaths::SetStateFolderForTests(stateDir.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
