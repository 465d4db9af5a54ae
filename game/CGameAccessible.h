#pragma once

#include <QAccessibleWidget>
#include <QString>

#include <vector>

class CGameDlg;
class CGameItemAccessible;

// The game window for screen readers. The game is one drawn picture, so its
// parts are told as children that no widget stands for: the focused play
// field (named after the question asked, the title screen or the last right
// answer), each drawn button with its key at its place on the screen, and
// the heads-up lines (score, lives and the rest). Publish() raises the events
// for what changed since it last ran.
class CGameAccessible : public QAccessibleWidget
{
public:
    explicit CGameAccessible(CGameDlg* pDlg);
    ~CGameAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int nIndex) const override;
    int indexOfChild(const QAccessibleInterface* pChild) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // Raises the events of the parts that came, went or were renamed; the
    // play field takes the focus when bFocus is set.
    void Publish(bool bFocus = false);

    CGameDlg* Dlg() const;

private:
    std::vector<CGameItemAccessible*> Shown() const;

    CGameItemAccessible* m_pField = nullptr;
    // Game Start, the four answers, Exit: one for each place.
    std::vector<CGameItemAccessible*> m_vecButtons;
    std::vector<CGameItemAccessible*> m_vecHud;
    std::vector<QAccessible::Id> m_vecIds;
    // What the last Publish() told.
    std::vector<std::pair<CGameItemAccessible*, QString>> m_vecPublished;
};
