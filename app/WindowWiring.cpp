#include "WindowWiring.h"

#include "CMainFrame.h"
#include "DocumentBoxes.h"
#include "game/CGameDlg.h"
#include "document/CScheduleFit.h"
#include "help/CHelpDlg.h"
#include "pattern/CPatternDlg.h"
#include "panel/CMenuDlg.h"
#include "progress/CProgressDlg.h"
#include "restore/CRestoreDlg.h"
#include "quiz/GameScreen.h"
#include "rotation/GrammarHeading.h"
#include "settings/CSettingsDlg.h"
#include "document/CZettelkramDoc.h"
#include "ui/MessageBoxes.h"
#include "view/CZettelkramView.h"

#include <QAction>
#include <QProgressDialog>

#include <array>
#include <utility>

namespace {

// The Study menu's level items and the panel's buttons they click.
constexpr std::array<std::pair<int, int>, 3> kLevelItems{{
    {CMainFrame::ID_STUDY_LEVEL1, IDC_LEVEL1},
    {CMainFrame::ID_STUDY_LEVEL2, IDC_LEVEL2},
    {CMainFrame::ID_STUDY_LEVEL_BOTH, IDC_LEVEL_BOTH},
}};

} // namespace
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

WindowWiring::WindowWiring(CZettelkramDoc& doc, CZettelkramView& view, std::function<void()> fnAbout)
    : m_doc(doc)
    , m_view(view)
    , m_fnAbout(std::move(fnAbout))
{
    DocumentBoxes::Show(m_doc);
    LinkView();
    LinkStudyMenu();
    LinkHelpAndPreferences();
}

WindowWiring::~WindowWiring()
{
    // Windows whose owner went first are gone already.
    delete m_pRestore;
    delete m_pPattern;
    delete m_pHelp;
    delete m_pSettings;
    delete m_pProgress;
    delete m_pGame;
    delete m_pPanel;
}

CMenuDlg* WindowWiring::Panel() const
{
    return m_pPanel;
}

CGameDlg* WindowWiring::Game() const
{
    return m_pGame;
}

CProgressDlg* WindowWiring::Progress() const
{
    return m_pProgress;
}

CSettingsDlg* WindowWiring::Preferences() const
{
    return m_pSettings;
}

CPatternDlg* WindowWiring::Pattern() const
{
    return m_pPattern;
}

CRestoreDlg* WindowWiring::RestoreWindow() const
{
    return m_pRestore;
}

bool WindowWiring::RefuseDuringGame()
{
    if (!m_pGame || !m_pGame->IsPlaying())
        return false;
    MessageBoxes().AppMessage(m_pRestore && m_pRestore->isVisible() ? m_pRestore.data() : nullptr,
                              QStringLiteral("A backup cannot be restored while a game is played: the game's "
                                             "end writes your counts. Finish the game first."));
    return true;
}

void WindowWiring::OnRestoreBackup()
{
    if (RefuseDuringGame())
        return;
    if (!m_pRestore) {
        m_pRestore = new CRestoreDlg(m_doc, MainWindow());
        AddStudyCommands(m_pRestore);
        QObject::connect(
            m_pRestore, &CRestoreDlg::RestoreChosen, m_pRestore,
            [this](const QString& strFile, const QString& strWhen) { RestoreBackup(strFile, strWhen); });
    }
    m_pRestore->Refill();
    m_pRestore->show();
    m_pRestore->raise();
    m_pRestore->activateWindow();
}

bool WindowWiring::RestoreBackup(const QString& strFile, const QString& strWhen)
{
    if (RefuseDuringGame())
        return false;
    QWidget* pOwner = m_pRestore && m_pRestore->isVisible() ? m_pRestore.data() : nullptr;
    const QString strGrammarFile =
        QDir::toNativeSeparators(QFileInfo(m_doc.GrammarFile()).absoluteFilePath());
    if (!MessageBoxes().AskYesNo(
            pOwner,
            QStringLiteral(
                "Restore %1 as it was on %2?\n\nYour file as it is now is backed up first, so that "
                "you can undo this by restoring that backup. Your review log stays as it is.")
                .arg(strGrammarFile, strWhen),
            QStringLiteral("Zettelkram")))
        return false;
    // Counts a failed save left in memory are saved first, or given up.
    if (!DocumentBoxes::MayDropUnsavedCounts(m_doc))
        return false;
    // The reload lists the restored entries (GrammarLoaded).
    const bool bRestored = m_doc.RestoreBackup(strFile);
    if (m_pRestore)
        m_pRestore->Refill();
    if (bRestored)
        MessageBoxes().AppMessage(
            pOwner,
            QStringLiteral("%1 was restored from the backup of %2. Your file as it was before is the "
                           "newest backup now: restore that to undo this.")
                .arg(strGrammarFile, strWhen));
    return bRestored;
}

void WindowWiring::OnPatternWindow(std::size_t nPos)
{
    std::optional<PatternCard> card = m_doc.CardFor(nPos);
    if (!card)
        return;
    card->figures = m_doc.Study().FiguresFor(nPos);
    if (!m_pPattern) {
        // No owner, as the game window: the game goes on behind it.
        m_pPattern = new CPatternDlg;
        AddStudyCommands(m_pPattern);
    }
    m_pPattern->ShowCard(*card);
}

void WindowWiring::OnFitSchedule()
{
    if (!m_pFit) {
        m_pFit = new CScheduleFit(&m_doc);
        QObject::connect(m_pFit, &CScheduleFit::Progress, m_pFit, [this](int nDone, int nTotal) {
            if (m_pFitProgress) {
                m_pFitProgress->setMaximum(nTotal);
                m_pFitProgress->setValue(nDone);
            }
        });
        QObject::connect(m_pFit, &CScheduleFit::Finished, m_pFit,
                         [this](const FitOutcome& outcome, qulonglong nAnswers) {
                             delete m_pFitProgress;
                             ShowFitOutcome(outcome, nAnswers);
                         });
    }
    const FsrsParameters start = m_doc.Study().Parameters();
    if (!m_pFit->Start(m_doc.Study().LogFile(), CStudyRecord::LearnerDays(), start))
        return;
    m_pFitProgress = new QProgressDialog(QStringLiteral("Fitting the schedule to your answers..."),
                                         QStringLiteral("Cancel"), 0, 0, MainWindow());
    m_pFitProgress->setWindowTitle(QStringLiteral("Zettelkram"));
    m_pFitProgress->setWindowModality(Qt::WindowModal);
    m_pFitProgress->setMinimumDuration(0);
    m_pFitProgress->setAutoClose(false);
    m_pFitProgress->setAutoReset(false);
    QObject::connect(m_pFitProgress, &QProgressDialog::canceled, m_pFit, [this] {
        if (m_pFit)
            m_pFit->Cancel();
    });
    m_pFitProgress->show();
}

void WindowWiring::ShowFitOutcome(const FitOutcome& outcome, qulonglong nAnswers)
{
    const auto loss = [](double d) { return QString::number(d, 'f', 4); };
    switch (outcome.status) {
    case FitOutcome::Status::Fitted: {
        const double dGain =
            outcome.dLossBefore > 0 ? 100 * (1 - outcome.dLossAfter / outcome.dLossBefore) : 0;
        const QString strText =
            QStringLiteral(
                "Fitted to %1 of your answers, the schedule foresees which patterns you still recall "
                "better: its log loss falls from %2 to %3 (%4% lower; lower is better).\n\nUse the "
                "fitted parameters? You can go back to FSRS's defaults in Preferences.")
                .arg(outcome.nItems)
                .arg(loss(outcome.dLossBefore), loss(outcome.dLossAfter))
                .arg(dGain, 0, 'f', 1);
        if (MessageBoxes().AskYesNo(MainWindow(), strText, QStringLiteral("Zettelkram"))) {
            m_doc.Study().SetParameters(outcome.w);
            if (m_pProgress)
                m_pProgress->Refresh();
        }
        return;
    }
    case FitOutcome::Status::TooFewAnswers:
        MessageBoxes().AppMessage(
            MainWindow(),
            QStringLiteral("A fit needs at least %1 answers given on a later day than the answer "
                           "before them; your review log has %2 (of %3 answers). Nothing was "
                           "changed.")
                .arg(kFitMinimumItems)
                .arg(outcome.nItems)
                .arg(nAnswers));
        return;
    case FitOutcome::Status::NotBetter:
        MessageBoxes().AppMessage(
            MainWindow(),
            QStringLiteral("The fit found no parameters that foresee your answers better than "
                           "those in use (log loss %1). Nothing was changed.")
                .arg(loss(outcome.dLossBefore)));
        return;
    case FitOutcome::Status::OutOfBounds:
        MessageBoxes().AppMessage(
            MainWindow(),
            QStringLiteral("The fit went outside the ranges FSRS-6 allows, so it is not used. "
                           "Nothing was changed."));
        return;
    case FitOutcome::Status::NotANumber:
        MessageBoxes().AppMessage(MainWindow(),
                                  QStringLiteral("The fit met a value that is not a number, so it is "
                                                 "not used. Nothing was changed."));
        return;
    case FitOutcome::Status::Cancelled:
        return;
    }
}

void WindowWiring::OnPatternCommand()
{
    // From the game window, the question just answered.
    if (m_pGame && m_pGame->isActiveWindow() && m_pGame->LastAnswered() >= 0) {
        OnPatternWindow(static_cast<std::size_t>(m_pGame->LastAnswered()));
        return;
    }
    if (m_pPanel && m_pPanel->ShownEntry() >= 0)
        OnPatternWindow(static_cast<std::size_t>(m_pPanel->ShownEntry()));
}

void WindowWiring::LinkHelpAndPreferences()
{
    CMainFrame* pFrame = Frame();
    if (!pFrame)
        return;
    QObject::connect(pFrame->Action(CMainFrame::ID_EDIT_PREFERENCES), &QAction::triggered, pFrame,
                     [this] { OnPreferences(); });
    QObject::connect(pFrame->Action(CMainFrame::ID_HELP_INDEX), &QAction::triggered, pFrame,
                     [this] { OnHelp(QStringLiteral("index.html")); });
    QObject::connect(pFrame->Action(CMainFrame::ID_HELP_KEYS), &QAction::triggered, pFrame,
                     [this] { OnHelp(QStringLiteral("keys.html")); });
    QObject::connect(pFrame->Action(CMainFrame::ID_STUDY_PATTERN), &QAction::triggered, pFrame,
                     [this] { OnPatternCommand(); });
    QObject::connect(pFrame->Action(CMainFrame::ID_FILE_RESTORE_BACKUP), &QAction::triggered, pFrame,
                     [this] { OnRestoreBackup(); });
}

void WindowWiring::OnPreferences()
{
    if (!m_pSettings) {
        m_pSettings = new CSettingsDlg(MainWindow());
        AddStudyCommands(m_pSettings);
        // A period chosen there goes into the panel's own field, which takes
        // it as a typed period: the rotation restarts and "Timer" is written.
        QObject::connect(m_pSettings, &CSettingsDlg::PeriodChosen, m_pSettings, [this](int nPeriod) {
            if (!m_pPanel)
                CreatePanel();
            m_pPanel->TakePeriod(nPeriod);
        });
        QObject::connect(m_pSettings, &CSettingsDlg::DefaultParametersRequested, m_pSettings, [this] {
            m_doc.Study().SetParameters(kFsrs6Defaults);
            if (m_pProgress)
                m_pProgress->Refresh();
        });
        QObject::connect(m_pSettings, &CSettingsDlg::StudySettingsChanged, m_pSettings, [this] {
            // The retention and the day's start change every due day.
            m_doc.Study().Forget();
            if (m_pProgress)
                m_pProgress->Refresh();
        });
    }
    m_pSettings->Refill(m_pPanel ? m_pPanel->Period() : Settings::Get(Settings::kTimer));
    m_pSettings->SetBackupFolder(m_doc.Backups().Folder());
    m_pSettings->show();
    m_pSettings->raise();
    m_pSettings->activateWindow();
}

void WindowWiring::OnHelp(const QString& strPage)
{
    if (!m_pHelp) {
        // No owner, as the game window: it stays up beside any window.
        m_pHelp = new CHelpDlg;
        AddStudyCommands(m_pHelp);
    }
    m_pHelp->ShowPage(strPage);
}

QWidget* WindowWiring::MainWindow() const
{
    QWidget* pWindow = m_view.window();
    return pWindow != &m_view ? pWindow : nullptr;
}

void WindowWiring::LinkView()
{
    // A picked row shows its entry in the panel and its own texts in the
    // status bar.
    QObject::connect(
        &m_view, &CZettelkramView::EntryPicked, &m_view, [this](int nIndex, const GrammarRecord& row) {
            if (m_pPanel)
                m_pPanel->ShowGrammar(nIndex);
            if (CMainFrame* pFrame = Frame()) {
                pFrame->SetPaneText(CMainFrame::kPaneNumber,
                                    QString::fromStdU16String(FormatGrammarHeading(row)));
                pFrame->SetPaneText(CMainFrame::kPaneExample, QString::fromStdU16String(row.strExample));
            }
        });
    // While saves fail, the status bar says so in place of "Ready".
    QObject::connect(&m_doc, &CZettelkramDoc::SaveFailing, &m_view, [this](const QString& strCause) {
        if (CMainFrame* pFrame = Frame())
            pFrame->ShowSaveFailure(strCause);
    });
    // A store read anew is listed again, and an open game, which would ask for
    // entries the store may no longer hold, goes back to its title screen.
    QObject::connect(&m_doc, &CZettelkramDoc::GrammarLoaded, &m_view, [this] {
        m_view.FillGrammarList();
        if (m_pGame)
            m_pGame->OnGrammarReloaded();
    });
    // The counts a game raised are listed (after its save, saved or not).
    QObject::connect(&m_doc, &CZettelkramDoc::CountsChanged, &m_view, [this] { m_view.FillGrammarList(); });
    QObject::connect(&m_view, &CZettelkramView::PatternRequested, &m_view,
                     [this](std::size_t nPos) { OnPatternWindow(nPos); });
    // The list and the progress window follow the level filter, the list
    // first.
    QObject::connect(&m_doc, &CZettelkramDoc::LevelFilterChanged, &m_view, [this] {
        m_view.FillGrammarList();
        if (m_pProgress)
            m_pProgress->Refresh();
    });
}

void WindowWiring::CreatePanel()
{
    // The main window owns the panel, as a dialog made without a parent is
    // owned by the application's main window.
    m_pPanel = new CMenuDlg(MainWindow());
    m_pPanel->SetLinks({&m_doc, m_view.window(), &m_view});
    // The panel's level choice is the document's filter, which the windows
    // follow.
    QObject::connect(m_pPanel, &CMenuDlg::LevelFilterChanged, &m_view,
                     [this] { m_doc.SetLevelFilter(m_pPanel->GetLevelFilter(), m_pPanel->LevelChecked()); });
    QObject::connect(m_pPanel, &CMenuDlg::EntryFound, &m_view,
                     [this](std::size_t nPos) { m_view.SelectEntry(nPos); });
    QObject::connect(m_pPanel, &CMenuDlg::GameRequested, m_pPanel, [this] { OnOpenGame(); });
    QObject::connect(m_pPanel, &CMenuDlg::PatternRequested, m_pPanel,
                     [this](std::size_t nPos) { OnPatternWindow(nPos); });
    QObject::connect(m_pPanel, &CMenuDlg::AboutRequested, m_pPanel, [this] {
        if (m_fnAbout)
            m_fnAbout();
    });
    QObject::connect(m_pPanel, &CMenuDlg::LevelFilterChanged, m_pPanel, [this] { ShowLevelInMenu(); });
    AddStudyCommands(m_pPanel);
    m_pPanel->OnInitDialog();
    ShowLevelInMenu();
    // The level the panel starts with (kept in the settings) comes with no
    // change to tell; the list is filled after this.
    m_doc.SetLevelFilter(m_pPanel->GetLevelFilter(), m_pPanel->LevelChecked(), false);
}

void WindowWiring::CreateGame()
{
    // No owner: window managers minimise an owned window together with its
    // owner, and minimising the game must leave the list and the panel be.
    CGameDlg::Links links;
    links.pDoc = &m_doc;
    m_pGame = new CGameDlg(std::move(links));
    AddStudyCommands(m_pGame);
}

void WindowWiring::OnInitialUpdate()
{
    // The panel exists before the list is filled: filling reads its filter.
    // A game open on the old store would ask for entries it may no longer
    // hold.
    OnShowMenu();
    m_doc.LoadGrammarFile();
}

void WindowWiring::LinkStudyMenu()
{
    CMainFrame* pFrame = Frame();
    if (!pFrame)
        return;
    // The count is of now and of the panel's filter, so it is made as the
    // menu opens; review waits while a game is being played.
    QObject::connect(pFrame, &CMainFrame::StudyMenuAboutToShow, pFrame, [this, pFrame] {
        const LevelFilter nLevelFilter = m_doc.GetLevelFilter();
        const ReviewQueueCounts queue = m_doc.Study().QueueCounts(nLevelFilter);
        CMainFrame::ReviewCounts counts{queue.nDue, queue.nNew, {}};
        if (counts.nDue == 0 && counts.nNew == 0) {
            if (const auto next = m_doc.Study().NextDue(nLevelFilter))
                counts.strNextDue =
                    QLocale().toString(QDateTime::fromSecsSinceEpoch(next->time_since_epoch().count()).date(),
                                       QLocale::ShortFormat);
        }
        pFrame->SetReviewCounts(counts);
        pFrame->Action(CMainFrame::ID_STUDY_REVIEW)->setEnabled(!(m_pGame && m_pGame->IsPlaying()));
        // A fit needs a few hundred answers given after a pattern's first.
        pFrame->Action(CMainFrame::ID_STUDY_FIT)
            ->setEnabled(!(m_pFit && m_pFit->IsRunning())
                         && m_doc.Study().AnswersAfterTheFirst() >= kFitMinimumItems);
    });
    QObject::connect(pFrame->Action(CMainFrame::ID_STUDY_FIT), &QAction::triggered, pFrame,
                     [this] { OnFitSchedule(); });
    // "My Answer Fitted Too" names the word it concerns, and is there only
    // after a miss of this run that has not been taken back.
    const auto showTakeBack = [this, pFrame] {
        const std::optional<CZettelkramDoc::JudgedMiss>& miss = m_doc.LastMiss();
        pFrame->SetTakeBack(miss ? QString::fromStdU16String(AnswerCaption(miss->strChosen)) : QString());
    };
    QObject::connect(&m_doc, &CZettelkramDoc::LastMissChanged, pFrame, showTakeBack);
    showTakeBack();
    QObject::connect(pFrame->Action(CMainFrame::ID_STUDY_TAKE_BACK), &QAction::triggered, pFrame,
                     [this] { m_doc.TakeBackLastMiss(); });
    QObject::connect(pFrame->Action(CMainFrame::ID_STUDY_REVIEW), &QAction::triggered, pFrame,
                     [this] { OnReview(); });
    QObject::connect(pFrame->Action(CMainFrame::ID_STUDY_PROGRESS), &QAction::triggered, pFrame,
                     [this] { OnProgress(); });
    // A level item clicks the panel's button of its level; the items follow
    // the panel's buttons.
    for (const auto& [nCommand, nButton] : kLevelItems) {
        QObject::connect(pFrame->Action(nCommand), &QAction::triggered, pFrame, [this, nButton = nButton] {
            if (!m_pPanel)
                CreatePanel();
            m_pPanel->ClickLevelButton(nButton);
            // A click the period watch refused leaves the level as it was.
            ShowLevelInMenu();
        });
    }
    // The progress window follows the answers as a game ends.
    QObject::connect(&m_doc.Study(), &CStudyRecord::AnswersChanged, pFrame, [this] {
        if (m_pProgress)
            m_pProgress->Refresh();
    });
}

void WindowWiring::AddStudyCommands(QWidget* pWindow)
{
    // The shortcuts of the Study menu work from the panel and the game window
    // too, also while the main window is hidden.
    if (CMainFrame* pFrame = Frame()) {
        pWindow->addAction(pFrame->Action(CMainFrame::ID_STUDY_REVIEW));
        pWindow->addAction(pFrame->Action(CMainFrame::ID_STUDY_PROGRESS));
        pWindow->addAction(pFrame->Action(CMainFrame::ID_HELP_INDEX));
        pWindow->addAction(pFrame->Action(CMainFrame::ID_STUDY_PATTERN));
        pWindow->addAction(pFrame->Action(CMainFrame::ID_STUDY_TAKE_BACK));
        pWindow->addAction(pFrame->Action(CMainFrame::ID_EDIT_PREFERENCES));
    }
}

void WindowWiring::ShowLevelInMenu()
{
    CMainFrame* pFrame = Frame();
    if (!pFrame || !m_pPanel)
        return;
    for (const auto& [nCommand, nButton] : kLevelItems) {
        if (m_pPanel->IsDlgButtonChecked(nButton))
            pFrame->Action(nCommand)->setChecked(true);
    }
}

CMainFrame* WindowWiring::Frame() const
{
    return qobject_cast<CMainFrame*>(m_view.window());
}

void WindowWiring::OnProgress()
{
    if (!m_pProgress) {
        CProgressDlg::Links links;
        links.pDoc = &m_doc;
        // No owner, as the game window: it stays when the main window is
        // minimised or hidden.
        m_pProgress = new CProgressDlg(std::move(links));
        AddStudyCommands(m_pProgress);
        // A pattern chosen there is shown as a click in the list shows it.
        QObject::connect(m_pProgress, &CProgressDlg::EntryChosen, m_pProgress, [this](int nPos) {
            if (nPos < 0)
                return;
            if (!m_view.SelectEntry(static_cast<std::size_t>(nPos)) && m_pPanel)
                m_pPanel->ShowGrammar(nPos);
            OnPatternWindow(static_cast<std::size_t>(nPos));
        });
    }
    m_pProgress->show();
    m_pProgress->raise();
    m_pProgress->activateWindow();
}

void WindowWiring::OnReview()
{
    if (m_pGame && m_pGame->IsPlaying())
        return;
    const LevelFilter nLevelFilter = m_doc.GetLevelFilter();
    const ReviewQueue queue = m_doc.Study().Queue(nLevelFilter);
    std::vector<unsigned> vecPositions = queue.vecDue;
    vecPositions.insert(vecPositions.end(), queue.vecNew.begin(), queue.vecNew.end());
    if (vecPositions.empty()) {
        QString strText = QStringLiteral("Nothing to review.");
        if (const auto next = m_doc.Study().NextDue(nLevelFilter)) {
            const QDateTime when = QDateTime::fromSecsSinceEpoch(next->time_since_epoch().count());
            strText += QStringLiteral(" The next review is due %1.")
                           .arg(QLocale().toString(when, QLocale::ShortFormat));
        }
        MessageBoxes().AppMessage(nullptr, strText);
        return;
    }
    if (!m_pGame)
        CreateGame();
    // Each pattern is asked with the sentence it showed least recently, of its
    // own and its other sentences that the game can blank.
    std::vector<std::u16string> vecSentences;
    vecSentences.reserve(vecPositions.size());
    for (const unsigned nPos : vecPositions) {
        const GrammarRecord& entry = m_doc.Store()[nPos];
        vecSentences.push_back(
            m_doc.Study().SentenceForReview(entry, OtherBlankableSentences(entry, m_doc.GetSentences())));
    }
    m_pGame->StartReview(std::move(vecPositions), std::move(vecSentences));
}

void WindowWiring::OnShowMenu()
{
    if (!m_pPanel)
        CreatePanel();
    m_pPanel->show();
    m_pPanel->raise();
    m_pPanel->activateWindow();
    // The keyboard focus goes back to the panel's control that had it last
    // (the find box at first), as a dialog given the focus does.
    if (QWidget* pFocus = m_pPanel->focusWidget())
        pFocus->setFocus(Qt::ActiveWindowFocusReason);
    else
        m_pPanel->setFocus(Qt::ActiveWindowFocusReason);
}

void WindowWiring::OnOpenGame()
{
    if (!m_pGame)
        CreateGame();
    m_pGame->show();
    m_pGame->raise();
    m_pGame->activateWindow();
    m_pGame->setFocus();
}
