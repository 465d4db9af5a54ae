#include "CMenuDlg.h"

#include "CUpDownCtrl.h"
#include "rotation/GrammarHeading.h"

#include "document/CZettelkramDoc.h"
#include "ui/DialogUnits.h"
#include "ui/MessageBoxes.h"
#include "ui/PlainToolTip.h"
#include "ui/PointFont.h"
#include "document/Settings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTimerEvent>

#include <cstdlib>

namespace {

// The translation of the entry's own example sentence; empty when none.
QString ExampleTranslation(const CZettelkramDoc& doc, const GrammarRecord& record)
{
    const std::u16string* pTranslation = doc.GetTranslations().Find(record.strGrammar, record.strExample);
    return pTranslation ? QString::fromStdU16String(*pTranslation) : QString();
}

// Template 130 is laid out in dialog units of its font, 423 x 144.
constexpr int kDialogWidth = 423;
constexpr int kDialogHeight = 144;

constexpr int kHeadingTenths = 140;
constexpr int kExampleTenths = 200;

bool MayReportOn(QEvent::Type type)
{
    // A message box may open only where a modal loop is harmless: on input
    // and timer events, never inside painting or layout.
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Timer:
        return true;
    default:
        return false;
    }
}

} // namespace

CMenuDlg::CMenuDlg(QWidget* owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , m_fnRand([] { return std::rand(); })
    , m_fnQuit([](int nCode) { QCoreApplication::exit(nCode); })
{
    setWindowTitle(QStringLiteral("Zettelkram~~"));
    setModal(false);

    m_fontDialog = QFont(QStringLiteral("MS Shell Dlg"));
    m_fontDialog.setStyleHint(QFont::SansSerif);
    m_fontDialog.setPointSize(8);
    setFont(m_fontDialog);

    CreateControls();
    const QRect client = MapDialogRect(0, 0, kDialogWidth, kDialogHeight);
    setFixedSize(client.size());
}

CMenuDlg::~CMenuDlg()
{
    // The controls go before the panel does; nothing may read them then.
    m_bWatching = false;
    m_timerRotate.stop();
}

QRect CMenuDlg::MapDialogRect(int x, int y, int cx, int cy) const
{
    return ::MapDialogRect(m_fontDialog, x, y, cx, cy);
}

void CMenuDlg::CreateControls()
{
    auto place = [&](QWidget* pControl, int nId, int x, int y, int cx, int cy) {
        pControl->setGeometry(MapDialogRect(x, y, cx, cy));
        if (nId > 0)
            m_mapItems.insert(nId, pControl);
    };
    auto button = [&](int nId, const char* caption, int x, int y, int cx, int cy) {
        auto* pButton = new QPushButton(QString::fromUtf8(caption), this);
        pButton->setAutoDefault(false);
        place(pButton, nId, x, y, cx, cy);
        return pButton;
    };
    auto radio = [&](int nId, const char* caption, int x, int y) {
        auto* pRadio = new QRadioButton(QString::fromUtf8(caption), this);
        // The group has no tab stop: Tab passes it by, a click or the arrow
        // keys inside it still move the choice.
        pRadio->setFocusPolicy(Qt::ClickFocus);
        place(pRadio, nId, x, y, 44, 10);
        return pRadio;
    };
    auto label = [&](int nId, const QString& caption, Qt::Alignment align, int x, int y, int cx, int cy) {
        auto* pLabel = new QLabel(caption, this);
        // Entry text is shown as it stands: a word such as "<b>ば</b>" keeps
        // its tags.
        pLabel->setTextFormat(Qt::PlainText);
        pLabel->setAlignment(align | Qt::AlignTop);
        place(pLabel, nId, x, y, cx, cy);
        return pLabel;
    };
    auto edit = [&](int nId, int x, int y, int cx, int cy) {
        auto* pEdit = new QLineEdit(this);
        pEdit->setFocusPolicy(Qt::StrongFocus);
        place(pEdit, nId, x, y, cx, cy);
        return pEdit;
    };
    auto group = [&](const char* caption, int x, int y, int cx, int cy) {
        auto* pGroup = new QGroupBox(QString::fromUtf8(caption), this);
        place(pGroup, 0, x, y, cx, cy);
        // Only a frame: it lies under the controls it frames.
        pGroup->lower();
        pGroup->setAttribute(Qt::WA_TransparentForMouseEvents);
        return pGroup;
    };

    // Template order, which is the tab order too. The Alt letters (the "&")
    // are underlined, not shown: the texts read as they always have.
    m_radLevel1 = radio(IDC_LEVEL1, "Level &1", 16, 19);
    m_radLevel2 = radio(IDC_LEVEL2, "Level &2", 68, 19);
    m_radLevelBoth = radio(IDC_LEVEL_BOTH, "&Level 1+2", 114, 19);
    group("JLPT studying option", 7, 7, 336, 51);
    // Every text of the panel is spelled as the program has always shown it
    // ("gammar" on the grammar-box button once clicked, "No have a your finding
    // word", "You'r word"): learners know them so, and they are kept on purpose.
    label(0, QStringLiteral("Find"), Qt::AlignLeft, 15, 43, 18, 10);
    m_editFind = edit(IDC_FIND, 31, 41, 94, 12);
    m_editFind->setAccessibleName(QStringLiteral("Find"));
    QPushButton* pSearch = button(IDC_SEARCH, "&Search!", 128, 40, 39, 15);
    group("Example a using grammar", 7, 60, 409, 77);
    m_btnGrammarBox = button(IDC_GRAMMAR_BOX, "Showing grammar &box", 173, 16, 76, 15);
    QPushButton* pGame = button(IDC_GAME, "Simple &Game", 261, 16, 76, 15);
    QPushButton* pAbout = button(IDC_ABOUT, "&About", 261, 38, 76, 15);
    QPushButton* pExit = button(IDC_EXIT, "E&xit", 350, 16, 66, 38);
    m_stcHeading = label(IDC_HEADING, QString(), Qt::AlignHCenter, 16, 74, 392, 19);
    m_stcExample = label(IDC_EXAMPLE, QString(), Qt::AlignLeft, 15, 99, 394, 32);
    m_stcHeading->setWordWrap(true);
    m_stcExample->setWordWrap(true);
    m_editTimer = edit(IDC_TIMER, 212, 38, 27, 16);
    m_editTimer->setAccessibleName(QStringLiteral("Timer (s)"));
    m_spinTimer = new CUpDownCtrl(this);
    m_spinTimer->SetAccessibleNames(QStringLiteral("Timer (s)"));
    place(m_spinTimer, IDC_TIMER_SPIN, 238, 37, 12, 17);
    m_spinTimer->SetBuddy(m_editTimer);
    label(0, QStringLiteral("Timer (s)"), Qt::AlignLeft, 177, 41, 29, 9);

    QWidget::setTabOrder(m_editFind, pSearch);
    QWidget::setTabOrder(pSearch, m_btnGrammarBox);
    QWidget::setTabOrder(m_btnGrammarBox, pGame);
    QWidget::setTabOrder(pGame, pAbout);
    QWidget::setTabOrder(pAbout, pExit);
    QWidget::setTabOrder(pExit, m_editTimer);

    connect(m_radLevel1, &QRadioButton::clicked, this, &CMenuDlg::OnBnClickedLevel1);
    connect(m_radLevel2, &QRadioButton::clicked, this, &CMenuDlg::OnBnClickedLevel2);
    connect(m_radLevelBoth, &QRadioButton::clicked, this, &CMenuDlg::OnBnClickedLevelBoth);
    connect(m_btnGrammarBox, &QPushButton::clicked, this, &CMenuDlg::OnBnClickedGrammarBox);
    connect(pGame, &QPushButton::clicked, this, &CMenuDlg::OnBnClickedGame);
    connect(pAbout, &QPushButton::clicked, this, &CMenuDlg::OnBnClickedAbout);
    connect(pExit, &QPushButton::clicked, this, &CMenuDlg::OnBnClickedExit);
    connect(pSearch, &QPushButton::clicked, this, &CMenuDlg::OnBnClickedSearch);
    connect(m_spinTimer, &CUpDownCtrl::stepped, this, [this] { WatchPeriod(false); });
}

QWidget* CMenuDlg::GetDlgItem(int nId) const
{
    return m_mapItems.value(nId, nullptr);
}

void CMenuDlg::OnInitDialog()
{
    m_editFind->setText(QString::fromStdU16String(m_strFind));
    m_editTimer->setText(QString::number(m_nTimer));

    if (m_links.pMainFrame && m_links.pMainFrame != this)
        m_links.pMainFrame->showMinimized();

    m_bGrammarBoxHidden = true;

    // Neither value can be written out of range by the program; a store
    // edited by hand starts from the defaults.
    m_nLevelFilter = static_cast<LevelFilter>(Settings::Get(Settings::kLevel));
    m_radLevelBoth->setChecked(m_nLevelFilter == kLevelBoth);
    m_radLevel1->setChecked(m_nLevelFilter == kLevelOne);
    m_radLevel2->setChecked(m_nLevelFilter == kLevelTwo);

    m_nTimer = Settings::Get(Settings::kTimer);
    m_editTimer->setText(QString::number(m_nTimer));

    m_spinTimer->SetRange(PeriodField::kMin, PeriodField::kMax);
    m_spinTimer->SetPos(m_nTimer);

    m_timerStart.start(kPanelStartMs, this);
    RestartRotation();

    // From here on every event of the panel and its controls passes the
    // period watch first.
    m_watch = PeriodWatch(m_nTimer);
    installEventFilter(this);
    for (QWidget* pChild : findChildren<QWidget*>())
        pChild->installEventFilter(this);
    m_bWatching = true;

    m_editFind->setFocus();
}

void CMenuDlg::RestartRotation()
{
    m_nRotateMs = m_nTimer * 1000;
    m_timerRotate.start(m_nRotateMs, this);
}

const GrammarStore* CMenuDlg::Store() const
{
    if (m_links.pDoc)
        return &m_links.pDoc->Store();
    return nullptr;
}

void CMenuDlg::ShowGrammar(int nIndex)
{
    if (!m_fontHeading) {
        const int nDpiY = logicalDpiY();
        m_fontHeading = DisplayFont(nDpiY, kHeadingTenths);
        m_fontExample = DisplayFont(nDpiY, kExampleTenths);
    }
    const GrammarStore* pStore = Store();
    if (nIndex < 0 || !pStore || static_cast<std::size_t>(nIndex) >= pStore->size())
        return;
    const GrammarRecord& record = (*pStore)[static_cast<std::size_t>(nIndex)];
    m_nShown = nIndex;
    m_stcHeading->setFont(*m_fontHeading);
    m_stcHeading->setText(QString::fromStdU16String(FormatGrammarHeading(record)));
    m_stcExample->setFont(*m_fontExample);
    m_stcExample->setText(QString::fromStdU16String(record.strExample));
    // The entry's meaning, where it has one, as the heading's tooltip (shown
    // as it stands, markup included) and for screen readers.
    const CZettelkramDoc* pDoc = m_links.pDoc;
    const std::u16string* pMeaning = pDoc ? pDoc->GetMeanings().Find(record.strGrammar) : nullptr;
    const QString strMeaning = pMeaning ? QString::fromStdU16String(*pMeaning) : QString();
    m_stcHeading->setToolTip(PlainToolTip(strMeaning));
    m_stcHeading->setAccessibleDescription(strMeaning);
    // The sentence's translation, while the entry's example is the very
    // sentence translated.
    const QString strTranslation = pDoc ? ExampleTranslation(*pDoc, record) : QString();
    m_stcExample->setToolTip(PlainToolTip(strTranslation));
    m_stcExample->setAccessibleDescription(strTranslation);
}

void CMenuDlg::ShowNextGrammar()
{
    // The rotation starts with the start-up tick.
    if (!m_bRotationStarted || !m_links.pDoc)
        return;
    ShowGrammar(m_rotation.Next(m_links.pDoc->Store(), m_nLevelFilter, m_fnRand));
}

LevelFilter CMenuDlg::LevelChecked() const
{
    if (m_radLevel1->isChecked())
        return kLevelOne;
    if (m_radLevel2->isChecked())
        return kLevelTwo;
    return kLevelBoth;
}

bool CMenuDlg::IsDlgButtonChecked(int nId) const
{
    switch (nId) {
    case IDC_LEVEL1:
        return m_radLevel1->isChecked();
    case IDC_LEVEL2:
        return m_radLevel2->isChecked();
    case IDC_LEVEL_BOTH:
        return m_radLevelBoth->isChecked();
    default:
        return false;
    }
}

void CMenuDlg::OnTimer(int nIDEvent)
{
    if (nIDEvent == IDT_PANEL_START) {
        m_bRotationStarted = true;
        if (m_links.pDoc)
            m_rotation.Build(m_links.pDoc->Store(), m_fnRand);
        ShowGrammar(m_rotation.First());
        m_timerStart.stop();
    } else if (nIDEvent == IDT_PANEL_ROTATE) {
        ShowNextGrammar();
    }
}

bool CMenuDlg::IsTimerRunning(int nIDEvent) const
{
    if (nIDEvent == IDT_PANEL_START)
        return m_timerStart.isActive();
    if (nIDEvent == IDT_PANEL_ROTATE)
        return m_timerRotate.isActive();
    return false;
}

void CMenuDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerStart.timerId())
        OnTimer(IDT_PANEL_START);
    else if (event->timerId() == m_timerRotate.timerId())
        OnTimer(IDT_PANEL_ROTATE);
    else
        QDialog::timerEvent(event);
}

bool CMenuDlg::WatchPeriod(bool bMayReport)
{
    if (!m_bWatching || m_bInWatch)
        return false;
    m_bInWatch = true;
    const PeriodWatch::Result result = m_watch.Check(m_editTimer->text().toStdU16String(), bMayReport);
    if (result.action == PeriodWatch::Action::NewPeriod) {
        m_nTimer = result.nPeriod;
        m_spinTimer->SetPos(m_nTimer);
        RestartRotation();
        ShowNextGrammar();
        Settings::Write(Settings::kTimer, m_nTimer);
    } else if (result.action == PeriodWatch::Action::Refuse) {
        RefusePeriod(result.error);
    }
    m_bInWatch = false;
    return result.action == PeriodWatch::Action::Refuse;
}

void CMenuDlg::TakePeriod(int nPeriod)
{
    m_editTimer->setText(QString::number(nPeriod));
    WatchPeriod(false);
}

void CMenuDlg::RefusePeriod(PeriodField::Error error)
{
    MessageBoxes().AppMessage(this, QString::fromStdU16String(PeriodField::ErrorText(error)));
    m_editTimer->setFocus();
    m_editTimer->selectAll();
}

bool CMenuDlg::UpdateData()
{
    m_strFind = m_editFind->text().toStdU16String();
    WatchPeriod(true);
    return PeriodField::Read(m_editTimer->text().toStdU16String()).error == PeriodField::Error::None;
}

bool CMenuDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_bWatching || event->type() == QEvent::Paint)
        return QDialog::eventFilter(watched, event);
    // The click that brought up a refusal does not go on to press a button
    // whose release the message box took.
    if (WatchPeriodBefore(event) && IsClick(event))
        return true;
    RememberFocus(watched, event);
    if (event->type() == QEvent::KeyPress && OnKeyPress(watched, static_cast<QKeyEvent*>(event)))
        return true;
    // The example's tool tip gets the readings of its hard words above the
    // translation, "行方（ゆくえ）", when it is shown: they are read then.
    if (watched == m_stcExample && event->type() == QEvent::ToolTip && m_nShown >= 0 && m_links.pDoc
        && static_cast<std::size_t>(m_nShown) < m_links.pDoc->Store().size()) {
        const GrammarRecord& record = m_links.pDoc->Store()[static_cast<std::size_t>(m_nShown)];
        const QString strRead = QString::fromStdU16String(m_links.pDoc->ExampleWithReadings(record));
        const QString strTranslation = ExampleTranslation(*m_links.pDoc, record);
        m_stcExample->setToolTip(
            PlainToolTip(strRead.isEmpty() ? strTranslation : strRead + QLatin1Char('\n') + strTranslation));
    }
    // A click on the example opens its pattern window.
    if (watched == m_stcExample && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_nShown >= 0)
        emit PatternRequested(static_cast<std::size_t>(m_nShown));
    return QDialog::eventFilter(watched, event);
}

bool CMenuDlg::WatchPeriodBefore(const QEvent* event)
{
    // While the user types in the period field a half-typed number is not
    // refused; leaving the field (or a search, or Exit) reports it.
    return WatchPeriod(MayReportOn(event->type()) && focusWidget() != m_editTimer);
}

bool CMenuDlg::IsClick(const QEvent* event)
{
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
}

void CMenuDlg::RememberFocus(QObject* watched, const QEvent* event)
{
    // The control that had the focus gets it back when the panel is focused.
    if (event->type() == QEvent::FocusIn && watched != this && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this)
        m_pLastFocus = static_cast<QWidget*>(watched);
}

bool CMenuDlg::OnKeyPress(QObject* watched, const QKeyEvent* event)
{
    // Escape never closes the panel; Enter searches whichever control has
    // the focus, buttons included.
    const int nKey = event->key();
    if (nKey == Qt::Key_Escape)
        return true;
    if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
        OnBnClickedSearch();
        return true;
    }
    if (watched == m_editTimer && (nKey == Qt::Key_Up || nKey == Qt::Key_Down)) {
        m_spinTimer->Step(nKey == Qt::Key_Up ? +1 : -1);
        return true;
    }
    return false;
}

void CMenuDlg::closeEvent(QCloseEvent* event)
{
    // The close box only hides the panel; its timers go on.
    hide();
    event->ignore();
}

void CMenuDlg::focusInEvent(QFocusEvent* event)
{
    // Focus given to the panel itself goes back to the control that had it
    // last, at first the find box.
    QDialog::focusInEvent(event);
    QWidget* pControl = m_pLastFocus ? m_pLastFocus : m_editFind;
    if (pControl->isEnabled())
        pControl->setFocus(event->reason());
}

void CMenuDlg::reject()
{
    hide();
}

void CMenuDlg::OnLevelChange(LevelFilter nLevelFilter)
{
    m_nLevelFilter = nLevelFilter;
    // The list is refilled under the new filter before the rotation steps.
    emit LevelFilterChanged(m_nLevelFilter);
    RestartRotation();
    ShowNextGrammar();
}

void CMenuDlg::ClickLevelButton(int nId)
{
    // As a click on the button: the period watch runs first, and a period it
    // refuses keeps the click from pressing the button.
    if (WatchPeriod(focusWidget() != m_editTimer))
        return;
    if (auto* pRadio = qobject_cast<QRadioButton*>(GetDlgItem(nId)))
        pRadio->click();
}

void CMenuDlg::OnBnClickedLevel1()
{
    OnLevelChange(kLevelOne);
}

void CMenuDlg::OnBnClickedLevel2()
{
    OnLevelChange(kLevelTwo);
}

void CMenuDlg::OnBnClickedLevelBoth()
{
    OnLevelChange(kLevelBoth);
}

void CMenuDlg::OnBnClickedGrammarBox()
{
    if (m_bGrammarBoxHidden) {
        if (m_links.pMainFrame) {
            m_links.pMainFrame->showNormal();
            m_links.pMainFrame->raise();
            m_links.pMainFrame->activateWindow();
        }
        m_btnGrammarBox->setText(QStringLiteral("Hiding gammar &box"));
    } else {
        if (m_links.pMainFrame)
            m_links.pMainFrame->hide();
        m_btnGrammarBox->setText(QStringLiteral("Showing gammar &box"));
    }
    m_bGrammarBoxHidden = !m_bGrammarBoxHidden;
    if (m_links.pList)
        m_links.pList->setFocus();
}

void CMenuDlg::OnBnClickedGame()
{
    emit GameRequested();
}

void CMenuDlg::OnBnClickedAbout()
{
    emit AboutRequested();
}

void CMenuDlg::OnBnClickedExit()
{
    if (UpdateData())
        hide();
    m_fnQuit(0);
}

void CMenuDlg::OnBnClickedSearch()
{
    UpdateData();
    if (m_links.pList)
        m_links.pList->setFocus();

    const GrammarStore* pStore = Store();
    const std::size_t nEntries = pStore ? EntryCount(*pStore) : 0;
    // The trailer record is not an entry: after a load of an empty file it
    // holds an empty word that an empty find text would otherwise match.
    const std::size_t k = pStore ? FindGrammarWord(*pStore, m_strFind) : nEntries;
    if (k >= nEntries) {
        MessageBoxes().AppMessage(this, QStringLiteral("No have a your finding word"));
        return;
    }
    if (!IsInPool((*pStore)[k], m_nLevelFilter)) {
        MessageBoxes().AppMessage(this, QStringLiteral("You'r word is other level section!"));
        return;
    }
    if (m_bGrammarBoxHidden)
        OnBnClickedGrammarBox();
    emit EntryFound(k);
    ShowGrammar(static_cast<int>(k));
}
