#include "CMenuDlg.h"

CMenuDlg::CMenuDlg(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Zettelkram~~"));
}

void CMenuDlg::OnInitDialog() {}
void CMenuDlg::ShowGrammar(int) {}
bool CMenuDlg::IsDlgButtonChecked(int) const { return false; }
