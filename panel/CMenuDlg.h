#pragma once

#include <QDialog>

class CGameDlg;
class CZettelkramDoc;
class CZettelkramView;

// The study panel: level choice, period, timed examples, grammar box, search.
class CMenuDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMenuDlg(QWidget* owner = nullptr);

    // Builds the controls' state and starts the timers (the dialog's
    // initialisation); the view calls it once, right after setting m_pView.
    void OnInitDialog();

    // Shows store position nIndex in the example box; -1 shows nothing.
    void ShowGrammar(int nIndex);

    // Checked state of radio button 1000 ("Level 1") or 1001 ("Level 2").
    bool IsDlgButtonChecked(int nId) const;

    CZettelkramDoc* m_pDoc = nullptr;
    QWidget* m_pMainFrame = nullptr;
    CZettelkramView* m_pView = nullptr;
    CGameDlg* m_pGameDlg = nullptr;
    int m_nLevelFilter = 0;
};
