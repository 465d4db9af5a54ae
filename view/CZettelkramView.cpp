#include "CZettelkramView.h"

#include "app/CZettelkramDoc.h"

CZettelkramView::CZettelkramView(CZettelkramDoc* pDoc, QWidget* parent)
    : QTableView(parent)
    , m_pDoc(pDoc)
{
}

void CZettelkramView::OnInitialUpdate() {}
void CZettelkramView::OnShowMenu() {}
void CZettelkramView::FillGrammarList() {}
void CZettelkramView::LoadGrammarFile() {}
void CZettelkramView::SaveGrammarFile() {}
bool CZettelkramView::SelectEntry(std::size_t) { return false; }

std::size_t CZettelkramView::FindGrammarWord(std::u16string strWord) const
{
    return ::FindGrammarWord(m_pDoc->m_vecGrammar, strWord);
}
