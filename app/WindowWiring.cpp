#include "WindowWiring.h"

#include "CMainFrame.h"
#include "game/CGameDlg.h"
#include "panel/CMenuDlg.h"
#include "study/GrammarHeading.h"
#include "ui/CZettelkramDoc.h"
#include "view/CZettelkramView.h"

WindowWiring::WindowWiring(CZettelkramDoc& doc, CZettelkramView& view, std::function<void()> fnAbout)
    : m_doc(doc)
    , m_view(view)
    , m_fnAbout(std::move(fnAbout))
{
    LinkView();
}

WindowWiring::~WindowWiring()
{
    // Windows whose owner went first are gone already.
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

QWidget* WindowWiring::MainWindow() const
{
    QWidget* pWindow = m_view.window();
    return pWindow != &m_view ? pWindow : nullptr;
}

LevelFilter WindowWiring::CurrentLevelFilter() const
{
    // The filter is the panel's; before the panel exists both levels show.
    return m_pPanel ? m_pPanel->GetLevelFilter() : kLevelBoth;
}

void WindowWiring::LinkView()
{
    m_view.SetLinks({[this] { return CurrentLevelFilter(); }});
    // A picked row shows its entry in the panel and its own texts in the
    // status bar.
    QObject::connect(&m_view, &CZettelkramView::EntryPicked, &m_view,
                     [this](int nIndex, const GrammarRecord& row) {
                         if (m_pPanel)
                             m_pPanel->ShowGrammar(nIndex);
                         if (auto* pFrame = qobject_cast<CMainFrame*>(m_view.window())) {
                             pFrame->SetPaneText(CMainFrame::kPaneNumber,
                                                 QString::fromStdU16String(FormatGrammarHeading(row)));
                             pFrame->SetPaneText(CMainFrame::kPaneExample,
                                                 QString::fromStdU16String(row.strExample));
                         }
                     });
    // A store read anew is listed again, and an open game, which would ask for
    // entries the store may no longer hold, goes back to its title screen.
    QObject::connect(&m_doc, &CZettelkramDoc::GrammarLoaded, &m_view, [this] {
        m_view.FillGrammarList();
        if (m_pGame)
            m_pGame->OnGrammarReloaded();
    });
}

void WindowWiring::CreatePanel()
{
    // The main window owns the panel, as a dialog made without a parent is
    // owned by the application's main window.
    m_pPanel = new CMenuDlg(MainWindow());
    m_pPanel->SetLinks({&m_doc, m_view.window(), &m_view});
    QObject::connect(m_pPanel, &CMenuDlg::LevelFilterChanged, &m_view, [this] { m_view.FillGrammarList(); });
    QObject::connect(m_pPanel, &CMenuDlg::EntryFound, &m_view,
                     [this](std::size_t nPos) { m_view.SelectEntry(nPos); });
    QObject::connect(m_pPanel, &CMenuDlg::GameRequested, m_pPanel, [this] { OnOpenGame(); });
    QObject::connect(m_pPanel, &CMenuDlg::AboutRequested, m_pPanel, [this] {
        if (m_fnAbout)
            m_fnAbout();
    });
    m_pPanel->OnInitDialog();
}

void WindowWiring::CreateGame()
{
    CGameDlg::Links links;
    links.pStore = &m_doc.Store();
    links.pConfusable = &m_doc.Confusable();
    links.fnLevelFilter = [this] { return CurrentLevelFilter(); };
    links.fnLevelChecked = [this] { return m_pPanel ? m_pPanel->LevelChecked() : kLevelBoth; };
    // At the end of a game the file is written first, then the list refilled.
    links.fnSaveGrammarFile = [this] { m_doc.SaveGrammarFile(); };
    links.fnFillGrammarList = [this] { m_view.FillGrammarList(); };
    // No owner: window managers minimise an owned window together with its
    // owner, and minimising the game must leave the list and the panel be.
    m_pGame = new CGameDlg(std::move(links));
}

void WindowWiring::OnInitialUpdate()
{
    // The panel exists before the list is filled: filling reads its filter.
    // A game open on the old store would ask for entries it may no longer
    // hold.
    OnShowMenu();
    m_doc.LoadGrammarFile();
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
