#pragma once

#include <QTableView>

#include <cstddef>
#include <string>

class CGrammarListModel;
class CMenuDlg;
class CZettelkramDoc;

// The grammar list: the main window's only view. Owns the grammar file's path
// and the grammar operations the panel and the game call.
class CZettelkramView : public QTableView
{
    Q_OBJECT
public:
    explicit CZettelkramView(CZettelkramDoc* pDoc, QWidget* parent = nullptr);

    CZettelkramDoc* GetDocument() const { return m_pDoc; }

    // Runs at start-up and at every renewal of the document: shows the panel,
    // then reloads the grammar file.
    void OnInitialUpdate();
    void OnShowMenu();
    void FillGrammarList();
    void LoadGrammarFile();
    void SaveGrammarFile();
    std::size_t FindGrammarWord(std::u16string strWord) const;

    // Selects and focuses the one row that shows store position nPos under the
    // current filter, clearing every other selection, and scrolls it fully
    // into view. False when no row shows it.
    bool SelectEntry(std::size_t nPos);

    // A row became selected or focused: the panel shows the entry its number
    // names, the status bar the row's own texts.
    void OnLvnItemchanged(int nRow);

    CGrammarListModel* Model() const { return m_pModel; }

    CMenuDlg* m_pMenuDlg = nullptr;
    QString m_strGrammarFile = QStringLiteral("JLPTGrammar.dat");

protected:
    void focusInEvent(QFocusEvent* pEvent) override;

private:
    void OnSelectionChanged(const QItemSelection& selected);

    CZettelkramDoc* m_pDoc;
    CGrammarListModel* m_pModel;
    bool m_bFocusingIn = false;
};
