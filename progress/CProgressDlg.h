#pragma once

#include "CProgressChart.h"
#include "grammar/GrammarStore.h"
#include "grammar/Renames.h"
#include "review/ProgressFigures.h"

#include <QDialog>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CZettelkramDoc;
class QComboBox;
class QPushButton;
class QTableWidget;

// The Progress window: four charts of the learner's answers and schedule
// and the patterns missed most, within the panel's level filter. Modeless;
// its size and place are kept in the settings. Its figures are the answers
// the study record's schedule holds, never read from the log again; they
// are counted only while it is shown: a Refresh() while hidden waits for the
// next showing.
class CProgressDlg : public QDialog
{
    Q_OBJECT
public:
    // What the window reads; the application wires it.
    struct Links
    {
        // The document: its store, its level filter and its study record (the
        // log and the schedule).
        CZettelkramDoc* pDoc = nullptr;
        // The time the figures are counted to; empty for the clock (tests fix it).
        std::function<std::chrono::sys_seconds()> fnNow;
    };

    explicit CProgressDlg(Links links, QWidget* pOwner = nullptr);
    ~CProgressDlg() override;

    // Counts the figures again from the schedule and redraws (a game ended,
    // the level filter changed).
    void Refresh();

    // The span of the first two charts: 30, 90 or 365 days.
    int SpanDays() const;
    void SetSpanDays(int nDays);

    // Every chart's figures as TSV, as "Copy figures" puts them on the clipboard.
    QString FiguresTsv() const;
    void OnCopyFigures();

    CProgressChart* Chart(CProgressChart::Kind kind) const;
    QTableWidget* MissedList() const { return m_pMissed; }
    // Null before the window was first shown.
    const ProgressFigures* Figures() const { return m_pFigures.get(); }

signals:
    // The learner chose a pattern of the list (double-click or Enter): its
    // position in the store.
    void EntryChosen(int nStorePosition);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowFigures();
    void FillMissedList();
    void SaveGeometry() const;

    Links m_links;
    QComboBox* m_pSpan = nullptr;
    CProgressChart* m_pCharts[4] = {};
    QTableWidget* m_pMissed = nullptr;
    QPushButton* m_pCopy = nullptr;
    std::unique_ptr<ProgressFigures> m_pFigures;
    bool m_bStale = true;
};
