/*
 * Builds the preferences window and applies each change as it is made, with no OK step. A finished
 * edit goes through Commit, which checks the text, and then Take, which stores the value or, for
 * the timer, announces it by signal. Each field's nShown holds the last accepted value and decides
 * whether anything changed. StudySettingsChanged is emitted only for values the schedule depends
 * on. Refill brings the widgets back in line with the stored settings.
 */
#include "CSettingsDlg.h"

#include "rotation/PeriodField.h"
#include "ui/MessageBoxes.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

CSettingsDlg::CSettingsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Preferences"));
    setObjectName(QStringLiteral("Preferences"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pForm = new QFormLayout;
    pLayout->addLayout(pForm);
    m_fields.reserve(4);
    AddField(Settings::kRetention, QStringLiteral("Review &retention (%):"),
             QStringLiteral("The share of reviews you want to recall"));
    AddField(Settings::kNewPerDay, QStringLiteral("&New patterns per day:"),
             QStringLiteral("How many new patterns a day reviews bring in"));
    AddField(Settings::kDayStart, QStringLiteral("New day &starts at (hour):"),
             QStringLiteral("The hour of the night at which your study day turns, on your own clock"));
    AddField(Settings::kTimer, QStringLiteral("Seconds &between examples:"),
             QStringLiteral("The study panel's period"));
    for (const Field& field : m_fields) {
        auto* pLabel = new QLabel(field.strLabel, this);
        // The buddy lets the label's mnemonic, such as Alt+R for retention, move the focus to the
        // field.
        pLabel->setBuddy(field.pEdit);
        pForm->addRow(pLabel, field.pEdit);
    }

    // The schedule's parameters: FSRS-6's defaults, or those fitted to the
    // learner's answers (Study > Fit the Schedule to My Answers).
    m_pParameters = new QLabel(this);
    m_pParameters->setObjectName(QStringLiteral("Parameters"));
    m_pParameters->setWordWrap(true);
    m_pParameters->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Reachable by Tab, so that the parameters can be selected and copied without a mouse.
    m_pParameters->setFocusPolicy(Qt::TabFocus);
    m_btnParameters = new QPushButton(QStringLiteral("Use FSRS's default &parameters"), this);
    // Buttons in a QDialog are auto-default; without this, Enter in a field could press this one
    // and discard the fitted parameters.
    m_btnParameters->setAutoDefault(false);
    // The dialog does not clear the entry itself. It asks by signal and then reads the setting
    // again, so the label is up to date when the receiver is connected directly and has done its
    // work before emit returns.
    connect(m_btnParameters, &QPushButton::clicked, this, [this] {
        emit DefaultParametersRequested();
        ShowParameters();
    });
    pForm->addRow(QStringLiteral("Schedule:"), m_pParameters);
    pForm->addRow(QString(), m_btnParameters);
    // The daily backups: whether they are made, and where they are.
    m_pBackups = new QCheckBox(QStringLiteral("&Keep daily backups of your grammar file"), this);
    m_pBackups->setObjectName(QString::fromLatin1(Settings::kBackups.pszEntry));
    m_pBackups->setToolTip(
        QStringLiteral("The first save of each day keeps your grammar file and its review log as they were; "
                       "File > Restore a Backup brings one back"));
    // Written at each toggle, whether by the user or by setChecked; code that only displays the
    // stored state must block the signal.
    connect(m_pBackups, &QCheckBox::toggled, this,
            [](bool bOn) { Settings::Write(Settings::kBackups, bOn ? 1 : 0); });
    pLayout->addWidget(m_pBackups);
    auto* pWhere = new QHBoxLayout;
    m_pBackupFolder = new QLabel(this);
    m_pBackupFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pBackupFolder->setWordWrap(true);
    pWhere->addWidget(m_pBackupFolder, 1);
    m_btnOpenBackups = new QPushButton(QStringLiteral("&Open backups folder"), this);
    m_btnOpenBackups->setAutoDefault(false);
    connect(m_btnOpenBackups, &QPushButton::clicked, this, &CSettingsDlg::OpenBackupFolder);
    pWhere->addWidget(m_btnOpenBackups);
    pLayout->addLayout(pWhere);

    auto* pButtons = new QDialogButtonBox(this);
    m_btnDefaults = pButtons->addButton(QStringLiteral("Restore &defaults"), QDialogButtonBox::ResetRole);
    QPushButton* pClose = pButtons->addButton(QDialogButtonBox::Close);
    // Enter takes the field it is pressed in; it never closes the window.
    m_btnDefaults->setAutoDefault(false);
    pClose->setAutoDefault(false);
    connect(m_btnDefaults, &QPushButton::clicked, this, &CSettingsDlg::RestoreDefaults);
    connect(pClose, &QPushButton::clicked, this, &QDialog::close);
    pLayout->addWidget(pButtons);
    // Comes last because Refill touches the fields, the parameters label and its button, and the
    // check box, all of which must exist by then.
    Refill(Settings::Get(Settings::kTimer));
}

void CSettingsDlg::AddField(const IntSetting& setting, const QString& strLabel, const QString& strWhat)
{
    auto* pEdit = new QLineEdit(this);
    QString strName = strLabel;
    // The accessible name is the label without its mnemonic mark and final colon: "Review
    // &retention (%):" becomes "Review retention (%)". A label passed in must therefore end in a
    // colon.
    strName.remove(QLatin1Char('&'));
    strName.chop(1);
    pEdit->setObjectName(QString::fromLatin1(setting.pszEntry));
    pEdit->setAccessibleName(strName);
    pEdit->setAccessibleDescription(QStringLiteral("%1, %2 to %3 (default %4)")
                                        .arg(strWhat)
                                        .arg(setting.nMin)
                                        .arg(setting.nMax)
                                        .arg(setting.nDefault));
    pEdit->setToolTip(pEdit->accessibleDescription());
    m_fields.push_back({&setting, pEdit, strLabel, setting.nDefault});
    const std::size_t nIndex = m_fields.size() - 1;
    // The index is captured, not a reference to the element, which would dangle if the vector ever
    // grew beyond its reserved space.
    connect(pEdit, &QLineEdit::editingFinished, this, [this, nIndex] { Commit(m_fields[nIndex]); });
}

// The period comes from the caller, while the other fields are read from the settings. Setting the
// text from code does not emit editingFinished, so nothing is committed here.
void CSettingsDlg::Refill(int nPeriod)
{
    for (Field& field : m_fields) {
        field.nShown = field.pSetting == &Settings::kTimer ? nPeriod : Settings::Get(*field.pSetting);
        field.pEdit->setText(QString::number(field.nShown));
    }
    ShowParameters();
    // Keeps setChecked from writing the value just read back to the settings.
    const QSignalBlocker block(m_pBackups);
    m_pBackups->setChecked(Settings::Get(Settings::kBackups) != 0);
}

void CSettingsDlg::ShowParameters()
{
    // An empty entry stands for the default parameters; the button is then disabled, as there is
    // nothing to drop.
    const QString strOwn = Settings::Get(Settings::kParameters);
    const QString strText = strOwn.isEmpty()
        ? QStringLiteral("FSRS-6's default parameters")
        : QStringLiteral("parameters fitted to your answers: %1").arg(strOwn);
    m_pParameters->setText(strText);
    m_pParameters->setAccessibleName(QStringLiteral("Schedule: ") + strText);
    m_btnParameters->setEnabled(!strOwn.isEmpty());
}

void CSettingsDlg::SetBackupFolder(const QString& strFolder)
{
    m_strBackupFolder = strFolder;
    m_pBackupFolder->setText(
        QStringLiteral("Backups are kept in %1").arg(QDir::toNativeSeparators(strFolder)));
    m_btnOpenBackups->setEnabled(!strFolder.isEmpty());
}

void CSettingsDlg::OpenBackupFolder()
{
    // The button starts out enabled, so a click may come before SetBackupFolder has given a
    // folder.
    if (m_strBackupFolder.isEmpty())
        return;
    // Before the first backup the folder is made, so that it opens all the same.
    if (!QDir().mkpath(m_strBackupFolder)
        || !QDesktopServices::openUrl(QUrl::fromLocalFile(m_strBackupFolder)))
        MessageBoxes().AppMessage(this,
                                  QStringLiteral("The backups folder %1 could not be opened.")
                                      .arg(QDir::toNativeSeparators(m_strBackupFolder)));
}

// Finds a field by its settings entry name, compared as text; null when no field has that name.
QLineEdit* CSettingsDlg::FieldForTests(const char* pszEntry) const
{
    for (const Field& field : m_fields) {
        if (qstrcmp(field.pSetting->pszEntry, pszEntry) == 0)
            return field.pEdit;
    }
    return nullptr;
}

// Returns false only when the text was refused; the user is then back in the field with its text
// selected.
bool CSettingsDlg::Commit(Field& field)
{
    // The message box takes the focus from the field, which can emit editingFinished again;
    // without this guard the same refusal would be reported a second time.
    if (m_bInCommit)
        return true;
    const IntSetting& setting = *field.pSetting;
    const PeriodField::Value value =
        PeriodField::ReadInRange(field.pEdit->text().toStdU16String(), setting.nMin, setting.nMax);
    if (value.error != PeriodField::Error::None) {
        m_bInCommit = true;
        MessageBoxes().AppMessage(this,
                                  QString::fromStdU16String(PeriodField::ErrorTextInRange(
                                      value.error, setting.nMin, setting.nMax)));
        // Done while the guard is still set, since moving the focus back may finish the edit of
        // another field.
        field.pEdit->setFocus();
        field.pEdit->selectAll();
        m_bInCommit = false;
        return false;
    }
    // An unchanged number is neither stored nor announced, so merely tabbing through the fields
    // has no effect.
    if (value.nValue != field.nShown && Take(field, value.nValue))
        emit StudySettingsChanged();
    return true;
}

// Accepts a value already checked against the range, and returns whether the schedule must be
// told; the caller emits that signal, so that several changes can share one.
bool CSettingsDlg::Take(Field& field, int nValue)
{
    field.nShown = nValue;
    // Rewrites the text in plain form, so " 085" shows as "85".
    field.pEdit->setText(QString::number(nValue));
    if (field.pSetting == &Settings::kTimer) {
        // The timer is not written here; its new value goes out by signal alone, and the schedule
        // does not depend on it.
        emit PeriodChosen(nValue);
        return false;
    }
    Settings::Write(*field.pSetting, nValue);
    // The new patterns a day are read as a review is made up, not by the
    // schedule.
    return field.pSetting != &Settings::kNewPerDay;
}

void CSettingsDlg::RestoreDefaults()
{
    // Asked only when fitted parameters are stored, so that the receiver is not called for
    // nothing.
    if (!Settings::Get(Settings::kParameters).isEmpty()) {
        emit DefaultParametersRequested();
        ShowParameters();
    }
    // Signals are not blocked here, unlike in Refill: if the box changes, its toggled handler
    // stores the default.
    m_pBackups->setChecked(Settings::kBackups.nDefault != 0);
    // The schedule is told once, however many of its settings went back.
    bool bSchedule = false;
    // A field whose accepted value is already the default still gets its text rewritten, which
    // removes anything typed but not accepted. Take must stand left of the ||: the other way
    // round, it would be skipped for the fields after the first one that affects the schedule.
    for (Field& field : m_fields) {
        if (field.nShown != field.pSetting->nDefault)
            bSchedule = Take(field, field.pSetting->nDefault) || bSchedule;
        else
            field.pEdit->setText(QString::number(field.nShown));
    }
    if (bSchedule)
        emit StudySettingsChanged();
}
