#pragma once

#include "grammar/GrammarRecord.h"

#include <QTableView>

#include <cstddef>
#include <functional>
#include <string>

class CGrammarListModel;
class CZettelkramDoc;

// The grammar list: the main window's only view. Owns the grammar file's path
// and the grammar operations the panel and the game call.
class CZettelkramView : public QTableView
{
    Q_OBJECT
public:
    // What the list asks of the windows around it; the application wires it.
    // Left empty, the list shows both levels and a picked entry goes nowhere.
    struct Links
    {
        // The panel's level filter: 0 both levels, 1 level 1 only, 2 level 2.
        std::function<int()> fnLevelFilter;
        // The user picked a row: the store position its number names (-1 when
        // it names no entry) and the row's own record.
        std::function<void(int nIndex, const GrammarRecord& row)> fnEntryPicked;
    };

    explicit CZettelkramView(CZettelkramDoc* pDoc, QWidget* parent = nullptr);

    CZettelkramDoc* GetDocument() const { return m_pDoc; }

    void FillGrammarList();
    // Reloads the store from the grammar file and refills the list; false
    // (after the message) when the file could not be read.
    bool LoadGrammarFile();
    void SaveGrammarFile();
    std::size_t FindGrammarWord(std::u16string strWord) const;

    // Selects and focuses the one row that shows store position nPos under the
    // current filter, clearing every other selection, and scrolls it fully
    // into view. False when no row shows it.
    bool SelectEntry(std::size_t nPos);

    // A row was picked: the panel shows the entry its number names, the
    // status bar the row's own texts.
    void OnLvnItemchanged(int nRow);

    CGrammarListModel* Model() const { return m_pModel; }

    Links m_links;
    QString m_strGrammarFile = QStringLiteral("JLPTGrammar.dat");

private:
    void OnCurrentOrSelectionChanged();

    CZettelkramDoc* m_pDoc;
    CGrammarListModel* m_pModel;
};
