#include "CGameDlg.h"

#include "panel/CMenuDlg.h"

CGameDlg::CGameDlg(CMenuDlg* pMenuDlg, QWidget* parent)
    : QDialog(parent)
    , m_pMenuDlg(pMenuDlg)
{
    setWindowTitle(QStringLiteral("超Simple Game"));
    if (m_pMenuDlg)
        m_pMenuDlg->m_pGameDlg = this;
}
