#pragma once

#include "card/PatternCard.h"

#include <QDialog>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The pattern window: one pattern's card, its word with readings above it,
// its level, meaning and neighbours, every example with its translation and
// readings, and the learner's figures. Not modal: the game goes on behind it.
// Every part takes the keyboard focus in turn (Tab), so that a keyboard or a
// screen reader reaches all of it; "Copy" puts the whole card on the
// clipboard as text.
class CPatternDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CPatternDlg(QWidget* parent = nullptr);

    // Shows `card` in place of the one shown, and brings the window up.
    void ShowCard(const PatternCard& card);

    const PatternCard& Card() const { return m_card; }
    QPushButton* CopyButton() const { return m_btnCopy; }

private:
    void Fill();
    void AddHeading(const QString& strText);
    // A part of plain text; its name goes before it for screen readers, and on
    // the screen too when bShowName.
    void AddText(const QString& strText, const QString& strName, bool bShowName = false);
    void CopyCard();

    PatternCard m_card;
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pContents = nullptr;
    QVBoxLayout* m_pParts = nullptr;
    QPushButton* m_btnCopy = nullptr;
};
