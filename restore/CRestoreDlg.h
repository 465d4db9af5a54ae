#pragma once

#include <QDialog>

class CZettelkramDoc;
class QLabel;
class QPushButton;
class QTableWidget;

// File > Restore a Backup: the backups of the grammar file in use, newest
// first, each with the date it was made, its number of entries and its sum
// of misses. Modeless. It restores nothing itself: the learner's choice is
// said through RestoreChosen, and the application asks and restores.
class CRestoreDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CRestoreDlg(CZettelkramDoc& doc, QWidget* pOwner = nullptr);

    // Lists the backups as they are now (shown, after a restore).
    void Refill();

    QTableWidget* List() const { return m_pList; }
    QPushButton* RestoreButton() const { return m_pRestore; }
    // The chosen backup's grammar file; empty for none.
    QString ChosenFile() const;

signals:
    // The learner chose to restore this backup (its grammar file), made at
    // `strWhen` as the list shows it.
    void RestoreChosen(const QString& strFile, const QString& strWhen);

private:
    void OnRestore();

    CZettelkramDoc& m_doc;
    QLabel* m_pFolder = nullptr;
    QTableWidget* m_pList = nullptr;
    QPushButton* m_pRestore = nullptr;
};
