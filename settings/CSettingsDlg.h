#pragma once

#include "document/Settings.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Edit > Preferences: the review's retention, the new patterns a day, the
// hour at which the learner's day starts and the panel's period, each in a field that reads and refuses as the panel's
// period field does. A change is written as soon as a field is left or Enter
// is pressed in it; the period is not written here but handed to the panel
// (PeriodChosen), whose own field takes it as a typed period. Below them,
// whether the day's first save backs the grammar file up ("Backups", written
// when ticked or cleared) and where the backups are, with a button that
// opens that folder.
class CSettingsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSettingsDlg(QWidget* parent = nullptr);

    // The fields show what the settings hold now (the period as the panel
    // has it).
    void Refill(int nPeriod);

    // The backups folder of the grammar file in use, as the window shows it
    // and its button opens it.
    void SetBackupFolder(const QString& strFolder);

    // Test seam: the field of a setting, by its entry name ("Retention",
    // "NewPerDay", "Timer").
    QLineEdit* FieldForTests(const char* pszEntry) const;
    QPushButton* RestoreDefaultsButton() const { return m_btnDefaults; }
    QPushButton* DefaultParametersButton() const { return m_btnParameters; }
    QLabel* ParametersLabel() const { return m_pParameters; }
    QCheckBox* BackupsBox() const { return m_pBackups; }
    QPushButton* OpenBackupsButton() const { return m_btnOpenBackups; }

signals:
    // The learner chose a new period for the panel, in seconds.
    void PeriodChosen(int nPeriod);
    // A setting the schedule reads was written: it is replayed when next needed.
    void StudySettingsChanged();
    // The learner asked to go back to FSRS's default parameters.
    void DefaultParametersRequested();

private:
    struct Field
    {
        const IntSetting* pSetting;
        QLineEdit* pEdit;
        QString strLabel; // with its Alt letter
        int nShown; // the value the field showed when it was last taken
    };

    void AddField(const IntSetting& setting, const QString& strLabel, const QString& strWhat);
    // Takes the field's text: writes it (or hands the period on) when it is
    // a new value in range, refuses it with the period field's message
    // otherwise. Returns false when it was refused.
    bool Commit(Field& field);
    void RestoreDefaults();
    // Shows and writes (or, for the period, hands on) the value; true when
    // the schedule reads the setting.
    bool Take(Field& field, int nValue);

    void OpenBackupFolder();

    std::vector<Field> m_fields;
    QPushButton* m_btnDefaults = nullptr;
    QLabel* m_pParameters = nullptr;
    QPushButton* m_btnParameters = nullptr;
    void ShowParameters();
    QCheckBox* m_pBackups = nullptr;
    QLabel* m_pBackupFolder = nullptr;
    QPushButton* m_btnOpenBackups = nullptr;
    QString m_strBackupFolder;
    bool m_bInCommit = false;
};
