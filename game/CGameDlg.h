#pragma once

#include <QDialog>

class CMenuDlg;

// The game window "超Simple Game": created once by the panel, hidden on Exit.
class CGameDlg : public QDialog
{
    Q_OBJECT
public:
    // Sets pMenuDlg->m_pGameDlg to this window and sets the game up.
    explicit CGameDlg(CMenuDlg* pMenuDlg, QWidget* parent = nullptr);

    CMenuDlg* m_pMenuDlg = nullptr;
};
