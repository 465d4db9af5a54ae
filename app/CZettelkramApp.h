#pragma once

#include "CFontInstaller.h"
#include "CRecentFileList.h"
#include "document/CDataPaths.h"

#include <QApplication>

#include <functional>
#include <memory>

class CMainFrame;
class CProgramInstance;
class CZettelkramDoc;
class CZettelkramView;
class WindowWiring;

// The application object: start-up, the display font, the document commands
// of the File menu and the About box.
class CZettelkramApp : public QApplication
{
    Q_OBJECT
public:
    CZettelkramApp(int& argc, char** argv);
    ~CZettelkramApp() override;

    // Before the application object exists: --help and --version only print,
    // so they are let run without a display (over ssh, in a console).
    static void PrepareCommandLine(int argc, char** argv);

    // The running application object; null when the QApplication is another.
    static CZettelkramApp* Instance();

    // Start-up; false ends the program at once, with StartExitCode() as its
    // exit status. The first form reads the process's own command line.
    // A start on a grammar file that a running program has shows that
    // program's study panel (as Show Menu does) and ends with status 0;
    // where that program does not answer, a box says it runs, and the start
    // ends with status 1. Either way before anything is copied, put back or
    // asked.
    bool InitInstance();
    bool InitInstance(const QStringList& arguments);
    int StartExitCode() const { return m_nStartExitCode; }

    // Closes the main window, the panel and the document, and lets the
    // grammar file go to the next start (tests start again).
    void ExitInstance();

    // After the event loop ended, whatever ended it: false when counts that
    // could not be saved are still in memory and the learner keeps them,
    // and the loop is to run on.
    bool MayQuit();

    // The display face from `paths`' font file.
    void InstallFont(const CDataPaths& paths = CDataPaths::ForThisProcess());
    void RemoveFont();

    // Makes the learner's copy of the shipped grammar file at the first start
    // of an installed program (says so when it cannot), and later offers it
    // a newer shipped file; `bAskAgain` also when the learner said no to it.
    void PrepareGrammarFile(const CDataPaths& paths, bool bAskAgain = false);

    // The About box, modal, owned by the active window.
    static void OnAppAbout();

    // Document commands: each renewal runs the view's initial update again.
    void OnFileNew();
    void OnFileOpen();
    bool OpenDocumentFile(const QString& strPath);
    void OnFileSave();
    void OnFileSaveAs();
    void OnOpenRecentFile(int nIndex);

    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
    CZettelkramView* View() const { return m_pView; }
    // The panel and the game window, made when first needed.
    WindowWiring* Windows() const { return m_pWindows.get(); }
    CZettelkramDoc* Document() const { return m_pDoc.get(); }
    const CRecentFileList& RecentFiles() const { return m_recentFiles; }
    const CFontInstaller& Font() const { return m_font; }

    // The font folder; tests point it at a folder of their own.
    static QString FontFolder();
    static void SetFontFolderForTests(const QString& strFolder);

    // Asks for a document path (save: for a new name); empty when cancelled.
    // Tests answer in place of the file dialog.
    using AskFileName = std::function<QString(bool bSave, const QString& strSuggested)>;
    void SetAskFileName(AskFileName fnAsk);

private:
    bool ClaimGrammarFile(const QString& strGrammarFile);
    void CloseWindows();
    void CreateMainWindow(const QString& strGrammarFile);
    void RenewDocument();
    void UpdateRecentFileMenu();
    bool SaveDocumentAs(const QString& strPath);

    // Declared before the frame: the windows go first, the store last.
    std::unique_ptr<CZettelkramDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    CZettelkramView* m_pView = nullptr;
    std::unique_ptr<WindowWiring> m_pWindows;
    CRecentFileList m_recentFiles;
    CFontInstaller m_font;
    AskFileName m_fnAskFileName;
    // Held for the whole run: the grammar file is this program's.
    std::unique_ptr<CProgramInstance> m_pInstance;
    int m_nStartExitCode = 1;
};
