#include "CZettelkramApp.h"

#include "CAboutDlg.h"
#include "CMainFrame.h"
#include "DocumentBoxes.h"
#include "WindowWiring.h"
#include "panel/CMenuDlg.h"
#include "document/CDataPaths.h"
#include "document/CGrammarUpgrade.h"
#include "document/CProgramInstance.h"
#include "document/CZettelkramDoc.h"
#include "document/FilePath.h"
#include "document/RandomSource.h"
#include "grammar/CompanionNames.h"
#include "storage/FileSizeSignal.h"
#include "ui/MessageBoxes.h"
#include "view/CZettelkramView.h"

#include <QAction>
#include <QCommandLineParser>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <filesystem>

namespace {

QString g_strFontFolderForTests;

const QString kFileFilter = QStringLiteral("Zettelkram Files (*.Xml)");

QString AskWithDialog(QWidget* pOwner, bool bSave, const QString& strSuggested)
{
    QFileDialog dialog(pOwner);
    dialog.setNameFilters({kFileFilter, QStringLiteral("All Files (*)")});
    if (bSave) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("Xml"));
        dialog.setWindowTitle(QStringLiteral("Save As"));
        dialog.selectFile(strSuggested);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setWindowTitle(QStringLiteral("Open"));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

CZettelkramApp::CZettelkramApp(int& argc, char** argv) : QApplication(argc, argv)
{
    // The application title; it also names --version's output.
    setApplicationName(QStringLiteral("Zettelkram"));
    // The project's version, from CMakeLists.txt.
    setApplicationVersion(QStringLiteral(ZK_VERSION));
    setWindowIcon(QIcon(QStringLiteral(":/art/AppIcon.xpm")));
    // Ties the windows to the installed desktop entry and its icon.
    setDesktopFileName(QStringLiteral("io.github.zettelkram.Zettelkram"));
}

CZettelkramApp::~CZettelkramApp()
{
    ExitInstance();
}

void CZettelkramApp::PrepareCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        const bool bInfo = arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all" || arg == "-v"
            || arg == "--version";
        if (bInfo && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY")
            && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

CZettelkramApp* CZettelkramApp::Instance()
{
    return qobject_cast<CZettelkramApp*>(QCoreApplication::instance());
}

bool CZettelkramApp::InitInstance()
{
    return InitInstance(arguments());
}

bool CZettelkramApp::InitInstance(const QStringList& arguments)
{
    // Before the first write: a size limit fails a write instead of ending
    // the program.
    IgnoreFileSizeSignal();
    // --help, --version and unknown switches end the program here, as in any
    // Qt program, before anything is installed or shown.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zettelkram: JLPT grammar of levels 1 and 2"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("A document to open (documents hold no data)."),
                                 QStringLiteral("[file]"));
    // For the start-up benchmark: end once the windows are up.
    QCommandLineOption quitWhenShown(QStringLiteral("quit-when-shown"));
    quitWhenShown.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(quitWhenShown);
    const QCommandLineOption updateGrammar(
        QStringLiteral("update-grammar"),
        QStringLiteral(
            "Offer this version's grammar patterns and sentences to your grammar file again, also after "
            "you said no."));
    parser.addOption(updateGrammar);
    const QCommandLineOption portable(
        QStringLiteral("portable"),
        QStringLiteral(
            "Use DIR as a portable folder: its JLPTGrammar.dat (copied from the shipped one when missing), "
            "its review log and its own files, in place of your own grammar file."),
        QStringLiteral("DIR"));
    parser.addOption(portable);
    parser.process(arguments);
    if (parser.isSet(portable))
        CDataPaths::SetNamedPortableFolder(parser.value(portable));

    SeedRandomSource();
    // Where every file is, asked once for the start.
    const CDataPaths paths = CDataPaths::ForThisProcess();
    if (!ClaimGrammarFile(paths.GrammarFile()))
        return false;
    InstallFont(paths);
    PrepareGrammarFile(paths, parser.isSet(updateGrammar));
    m_recentFiles.Load();
    CreateMainWindow(paths.GrammarFile());
    // The confusable groups and the meanings, shipped and the learner's own,
    // read once; a file that is missing or malformed gives none.
    const auto companions = [&paths](const char* pszName) {
        std::vector<std::filesystem::path> files;
        for (const QString& strPath : paths.CompanionFiles(QString::fromLatin1(pszName)))
            files.push_back(FilePath(strPath));
        return files;
    };
    m_pDoc->SetCompanions(ReadConfusableGroups(companions(CompanionNames::kConfusable)),
                          ReadMeanings(companions(CompanionNames::kMeanings)));
    m_pDoc->SetTranslationFiles(companions(CompanionNames::kTranslations));
    m_pDoc->SetCardFiles({companions(CompanionNames::kSentences), companions(CompanionNames::kReadings),
                          companions(CompanionNames::kNeighbours)});

    // A document named on the command line opens as an empty document; one
    // that cannot be opened is reported and a new document takes its place,
    // so the program still starts with the grammar list.
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty() || !OpenDocumentFile(files.first()))
        OnFileNew();

    // The panel minimised the main window while it initialised; the start-up
    // show restores it, so both are on screen when start-up ends.
    m_pMainFrame->showNormal();
    m_pMainFrame->raise();
    m_pMainFrame->activateWindow();
    m_pMainFrame->setAcceptDrops(true);
    // The panel is owned by the main window and stays above it, also where
    // no window manager keeps owned windows on top.
    if (CMenuDlg* pPanel = m_pWindows->Panel(); pPanel && pPanel->isVisible())
        pPanel->raise();

    RemoveFont();

    if (parser.isSet(quitWhenShown))
        QTimer::singleShot(0, this, [] { QCoreApplication::exit(0); });
    return true;
}

bool CZettelkramApp::ClaimGrammarFile(const QString& strGrammarFile)
{
    // A test's earlier start in this process lets the file go first.
    m_pInstance.reset();
    auto pInstance = std::make_unique<CProgramInstance>(strGrammarFile, CDataPaths::StateFolder());
    switch (pInstance->ClaimGrammarFile()) {
    case CProgramInstance::Claim::First:
        break;
    case CProgramInstance::Claim::HandedOver:
        m_nStartExitCode = 0;
        return false;
    case CProgramInstance::Claim::Unreachable:
        MessageBoxes().AppMessage(nullptr, pInstance->AlreadyRunningMessage());
        m_nStartExitCode = 1;
        return false;
    }
    // A later start on the file asks for the study panel. One that comes
    // while this start is still under way (a box of the start-up is up) needs
    // nothing: the start-up ends with the panel shown.
    connect(pInstance.get(), &CProgramInstance::ShowRequested, this, [this] {
        if (m_pWindows)
            m_pWindows->OnShowMenu();
    });
    m_pInstance = std::move(pInstance);
    return true;
}

void CZettelkramApp::CloseWindows()
{
    m_pWindows.reset();
    m_pView = nullptr;
    m_pMainFrame.reset();
    m_pDoc.reset();
}

void CZettelkramApp::ExitInstance()
{
    CloseWindows();
    m_pInstance.reset();
}

void CZettelkramApp::CreateMainWindow(const QString& strGrammarFile)
{
    CloseWindows();
    m_pDoc = std::make_unique<CZettelkramDoc>();
    m_pMainFrame = std::make_unique<CMainFrame>();
    m_pView = new CZettelkramView(m_pDoc.get(), m_pMainFrame.get());
    m_pDoc->SetGrammarFile(strGrammarFile);
    // Which grammar file is in use, where the learner looks for it first.
    m_pMainFrame->PaneLabel(CMainFrame::kPaneNumber)
        ->setToolTip(QStringLiteral("Grammar file in use: ")
                     + QDir::toNativeSeparators(m_pDoc->GrammarFile()));
    m_pMainFrame->setCentralWidget(m_pView);
    m_pWindows = std::make_unique<WindowWiring>(*m_pDoc, *m_pView, [] { OnAppAbout(); });
    // The size a new top-level window gets by default on the system the
    // program comes from: three quarters of the screen.
    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
        m_pMainFrame->resize(pScreen->availableSize() * 3 / 4);

    CMainFrame* pFrame = m_pMainFrame.get();
    const auto command = [pFrame](int nId) { return pFrame->Action(nId); };
    connect(command(CMainFrame::ID_FILE_NEW), &QAction::triggered, this, &CZettelkramApp::OnFileNew);
    connect(command(CMainFrame::ID_FILE_OPEN), &QAction::triggered, this, &CZettelkramApp::OnFileOpen);
    connect(command(CMainFrame::ID_FILE_SAVE), &QAction::triggered, this, &CZettelkramApp::OnFileSave);
    connect(command(CMainFrame::ID_FILE_SAVE_AS), &QAction::triggered, this, &CZettelkramApp::OnFileSaveAs);
    connect(command(CMainFrame::ID_SHOW_MENU), &QAction::triggered, this,
            [this] { m_pWindows->OnShowMenu(); });
    connect(command(CMainFrame::ID_APP_ABOUT), &QAction::triggered, this, [] { OnAppAbout(); });
    connect(pFrame, &CMainFrame::RecentFileChosen, this, &CZettelkramApp::OnOpenRecentFile);
    connect(pFrame, &CMainFrame::FileDropped, this,
            [this](const QString& strPath) { OpenDocumentFile(strPath); });
    UpdateRecentFileMenu();
}

QString CZettelkramApp::FontFolder()
{
    if (!g_strFontFolderForTests.isEmpty())
        return g_strFontFolderForTests;
    return QStandardPaths::writableLocation(QStandardPaths::FontsLocation);
}

void CZettelkramApp::SetFontFolderForTests(const QString& strFolder)
{
    g_strFontFolderForTests = strFolder;
}

void CZettelkramApp::InstallFont(const CDataPaths& paths)
{
    const QString strSource = paths.ReadOnlyFile(CFontInstaller::FileName());
    const CFontInstaller::Result result = m_font.Install(strSource, CFontInstaller::PathIn(FontFolder()));
    if (result != CFontInstaller::Result::Registered)
        MessageBoxes().AppMessage(nullptr, CFontInstaller::MessageFor(result));
}

void CZettelkramApp::PrepareGrammarFile(const CDataPaths& paths, bool bAskAgain)
{
    // A missing shipped file needs no message of its own: the load names the
    // learner's file it could not find. A missing data folder is named, as
    // that is what to put right.
    const CDataPaths::CopyResult copy = paths.CreateLearnerCopy();
    if (copy == CDataPaths::CopyResult::Failed) {
        MessageBoxes().AppMessage(nullptr, paths.CopyFailedMessage());
    } else if (copy == CDataPaths::CopyResult::NoShippedFile) {
        if (const QString strMissing = paths.MissingDataFolderMessage(); !strMissing.isEmpty())
            MessageBoxes().AppMessage(nullptr, strMissing);
    }
    CGrammarUpgrade upgrade = CGrammarUpgrade::AtStartUp(paths, copy, CDataPaths::StateFolder(), bAskAgain);
    DocumentBoxes::AskUpgrade(upgrade);
}

void CZettelkramApp::RemoveFont()
{
    m_font.Remove();
}

void CZettelkramApp::OnAppAbout()
{
    CAboutDlg dlg(QApplication::activeWindow());
    dlg.exec();
}

void CZettelkramApp::RenewDocument()
{
    // The reload replaces the store: counts a failed save left in it are
    // saved now or given up by the learner, or the store stays.
    if (m_pDoc && !DocumentBoxes::MayDropUnsavedCounts(*m_pDoc))
        return;
    if (m_pWindows)
        m_pWindows->OnInitialUpdate();
}

bool CZettelkramApp::MayQuit()
{
    if (!m_pDoc || DocumentBoxes::MayDropUnsavedCounts(*m_pDoc))
        return true;
    // The learner keeps the program: a closed main window comes back.
    if (m_pMainFrame && !m_pMainFrame->isVisible())
        m_pMainFrame->show();
    return false;
}

void CZettelkramApp::OnFileNew()
{
    if (!m_pDoc || !m_pDoc->OnNewDocument())
        return;
    RenewDocument();
}

void CZettelkramApp::OnFileOpen()
{
    const QString strPath = m_fnAskFileName ? m_fnAskFileName(false, QString())
                                            : AskWithDialog(m_pMainFrame.get(), false, QString());
    if (!strPath.isEmpty())
        OpenDocumentFile(strPath);
}

bool CZettelkramApp::OpenDocumentFile(const QString& strPath)
{
    if (!m_pDoc || !m_pDoc->OnOpenDocument(strPath))
        return false;
    m_recentFiles.Add(strPath);
    UpdateRecentFileMenu();
    RenewDocument();
    return true;
}

void CZettelkramApp::OnFileSave()
{
    if (!m_pDoc)
        return;
    if (m_pDoc->PathName().isEmpty())
        OnFileSaveAs();
    else
        m_pDoc->OnSaveDocument(m_pDoc->PathName());
}

void CZettelkramApp::OnFileSaveAs()
{
    if (!m_pDoc)
        return;
    const QString strSuggested =
        m_pDoc->PathName().isEmpty() ? QStringLiteral("Untitled.Xml") : m_pDoc->PathName();
    const QString strPath = m_fnAskFileName ? m_fnAskFileName(true, strSuggested)
                                            : AskWithDialog(m_pMainFrame.get(), true, strSuggested);
    if (!strPath.isEmpty())
        SaveDocumentAs(strPath);
}

bool CZettelkramApp::SaveDocumentAs(const QString& strPath)
{
    if (!m_pDoc->OnSaveDocument(strPath))
        return false;
    m_recentFiles.Add(strPath);
    UpdateRecentFileMenu();
    return true;
}

void CZettelkramApp::OnOpenRecentFile(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_recentFiles.Files().size())
        return;
    // An entry that no longer opens leaves the list.
    if (!OpenDocumentFile(m_recentFiles.Files()[nIndex])) {
        m_recentFiles.Remove(nIndex);
        UpdateRecentFileMenu();
    }
}

void CZettelkramApp::SetAskFileName(AskFileName fnAsk)
{
    m_fnAskFileName = std::move(fnAsk);
}

void CZettelkramApp::UpdateRecentFileMenu()
{
    if (m_pMainFrame)
        m_pMainFrame->SetRecentFiles(m_recentFiles.Files());
}
