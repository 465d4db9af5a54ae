/*
 * Gives screen readers a tree of children for the game window: the play field, the buttons and the
 * heads-up lines, none of which has a QObject of its own here. CGameAccessible makes one item for
 * each possible place when it is built and keeps them all until it is destroyed, while Shown picks
 * those present at the moment. The items hold no text; they ask the dialog for names and places
 * whenever they are queried. After a change in the game, Publish compares the present names with
 * those it last sent and raises events for the differences. GameReaders::Install has to run before
 * Qt first makes the window's interface, or Publish finds another class and does nothing.
 */
#include "CGameAccessible.h"

#include "CGameDlg.h"
#include "GameReaders.h"

#include <QPointer>

#include <algorithm>

namespace {

// The play field drawn left of the side panel.
const QRect kFieldRect(QPoint(12, 15), QPoint(611, 559));
// A line of the heads-up display: its label and its value below it.
constexpr int kHudTop = 15;
constexpr int kHudPitch = 40;
constexpr int kHudHeight = 30;

// A bare space would be lost in a spoken name or key binding, so it is spelled out; other keys
// stand as their own character.
QString KeyName(char16_t chKey)
{
    if (chKey == u' ')
        return QStringLiteral("Space");
    return QString(QChar(chKey));
}

} // namespace

// One drawn part of the game: the play field, a button's place or a line of
// the heads-up display.
class CGameItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    enum class Kind
    {
        Field,
        Button,
        Hud
    };

    // ptCorner matters only for a button, where it is the item's identity among the game's
    // buttons, and nHudLine only for a heads-up line.
    CGameItemAccessible(CGameAccessible* pParent, Kind kind, GamePoint ptCorner, int nHudLine = 0)
        : m_pParent(pParent)
        , m_pDlg(pParent->Dlg())
        , m_kind(kind)
        , m_ptCorner(ptCorner)
        , m_nHudLine(nHudLine)
    {
    }

    // The QPointer clears itself when the dialog is destroyed. From then on the item is invalid,
    // its text and rectangle are empty and its action does nothing.
    bool isValid() const override { return !m_pDlg.isNull(); }
    // With no QObject behind it, the item is known to Qt by the id from its registration, and
    // events about it are built from the interface itself.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_pParent->window(); }
    QAccessibleInterface* parent() const override { return m_pParent; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!m_pDlg || t != QAccessible::Name)
            return {};
        if (m_kind == Kind::Field)
            return m_pDlg->FieldName();
        // Only the list this kind needs is fetched from the dialog; the other is passed empty
        // because NameAmong does not look at it.
        return m_kind == Kind::Button ? NameAmong(m_pDlg->Buttons(), {}) : NameAmong({}, m_pDlg->HudLines());
    }

    // A button's or a heads-up line's name among those the game shows now;
    // Publish takes them once for all the items.
    QString NameAmong(const std::vector<GameButton>& buttons, const std::vector<GameHudLine>& lines) const
    {
        switch (m_kind) {
        case Kind::Field:
            return m_pDlg->FieldName();
        case Kind::Button:
            for (const GameButton& button : buttons) {
                if (button.ptCorner == m_ptCorner) {
                    const QString strCaption = QString::fromStdU16String(button.strCaption).trimmed();
                    // A caption " Start " with the space key would read "Start (Space)"; a button
                    // whose chKey is 0 gets the caption alone.
                    return button.chKey ? QStringLiteral("%1 (%2)").arg(strCaption, KeyName(button.chKey))
                                        : strCaption;
                }
            }
            return {};
        case Kind::Hud: {
            // The items are made once but the lines are fetched afresh, so an index past the
            // present list gives an empty name.
            if (m_nHudLine >= static_cast<int>(lines.size()))
                return {};
            const GameHudLine& line = lines[static_cast<std::size_t>(m_nHudLine)];
            return QStringLiteral("%1: %2").arg(QString::fromStdU16String(line.strLabel),
                                                QString::fromStdU16String(line.strValue));
        }
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override { }

    QRect rect() const override
    {
        if (!m_pDlg)
            return {};
        QRect r;
        switch (m_kind) {
        case Kind::Field:
            r = kFieldRect;
            break;
        case Kind::Button: {
            const GameSize sz = m_pDlg->ButtonSize();
            r = QRect(m_ptCorner.x, m_ptCorner.y, sz.cx, sz.cy);
            break;
        }
        case Kind::Hud:
            // A line has no width of its own: it runs from the exit button's left edge to the
            // window's right edge.
            r = QRect(CGameRules::kExitButton.x, kHudTop + kHudPitch * m_nHudLine,
                      m_pDlg->width() - CGameRules::kExitButton.x, kHudHeight);
            break;
        }
        // The rectangles above are in window coordinates, while Qt expects screen coordinates
        // here. With the window's origin at (100, 50), the field's corner (12, 15) becomes (112,
        // 65).
        return r.translated(m_pDlg->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::Role role() const override
    {
        switch (m_kind) {
        case Kind::Field:
            return QAccessible::Canvas;
        case Kind::Button:
            return QAccessible::Button;
        case Kind::Hud:
            break;
        }
        return QAccessible::StaticText;
    }

    // Visibility follows the whole window. The field carries the window's keyboard focus, in
    // agreement with CGameAccessible::focusChild.
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_pDlg || !m_pDlg->isVisible())
            s.invisible = true;
        if (m_kind == Kind::Field) {
            s.focusable = true;
            s.focused = m_pDlg && m_pDlg->hasFocus();
        } else if (m_kind == Kind::Hud) {
            s.readOnly = true;
        }
        return s;
    }

    // The class inherits the action interface for all kinds, but only a button hands it out, so
    // readers find nothing to press on the field or a line. The cast is needed because the action
    // base lies at another address than the first base, and a void pointer would lose that
    // difference.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ActionInterface && m_kind == Kind::Button)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& strAction) override
    {
        if (m_pDlg && strAction == pressAction())
            m_pDlg->PressButton(m_ptCorner);
    }
    // The key is looked up among the buttons shown now, so a place without a button, or a button
    // without a key, gives an empty list.
    QStringList keyBindingsForAction(const QString& strAction) const override
    {
        if (!m_pDlg || strAction != pressAction())
            return {};
        for (const GameButton& button : m_pDlg->Buttons()) {
            if (button.ptCorner == m_ptCorner && button.chKey)
                return {KeyName(button.chKey)};
        }
        return {};
    }

    // The kind is tested too because the field and the heads-up lines carry a default corner,
    // which must not match a button.
    bool IsButtonAt(GamePoint pt) const { return m_kind == Kind::Button && m_ptCorner == pt; }

private:
    // Not owned: the parent made this item and deletes it in its destructor.
    CGameAccessible* m_pParent;
    QPointer<CGameDlg> m_pDlg;
    Kind m_kind;
    GamePoint m_ptCorner;
    int m_nHudLine;
};

// Makes every item up front, including places that show no button yet, so that an item stays the
// same object as its button comes and goes. The number of heads-up lines is taken from the dialog
// once, here.
CGameAccessible::CGameAccessible(CGameDlg* pDlg) : QAccessibleWidget(pDlg, QAccessible::Dialog)
{
    using Kind = CGameItemAccessible::Kind;
    const auto make = [this](Kind kind, GamePoint pt, int nLine = 0) {
        auto* pItem = new CGameItemAccessible(this, kind, pt, nLine);
        // Registration hands the item to Qt's cache; the id is kept because the destructor needs
        // it to delete the item.
        m_vecIds.push_back(QAccessible::registerAccessibleInterface(pItem));
        return pItem;
    };
    m_pField = make(Kind::Field, {});
    m_vecButtons.push_back(make(Kind::Button, CGameRules::kStartButton));
    for (const GamePoint& pt : CGameRules::kAnswerButtons)
        m_vecButtons.push_back(make(Kind::Button, pt));
    m_vecButtons.push_back(make(Kind::Button, CGameRules::kExitButton));
    for (int nLine = 0; nLine < static_cast<int>(pDlg->HudLines().size()); ++nLine)
        m_vecHud.push_back(make(Kind::Hud, {}, nLine));
}

CGameAccessible::~CGameAccessible()
{
    for (QAccessible::Id id : m_vecIds)
        QAccessible::deleteAccessibleInterface(id);
}

void GameReaders::Install()
{
    // The static's initialiser runs once, so later calls do not install a second factory.
    static const bool bInstalled = [] {
        QAccessible::installFactory([](const QString& strClass, QObject* pObject) -> QAccessibleInterface* {
            if (strClass == QLatin1String("CGameDlg"))
                if (auto* pDlg = qobject_cast<CGameDlg*>(pObject))
                    return new CGameAccessible(pDlg);
            // Null tells Qt that this factory does not serve the class, and it goes on looking
            // elsewhere.
            return nullptr;
        });
        return true;
    }();
    (void)bInstalled;
}

// The query makes the interface if the window has none yet. The cast gives null for any other kind
// of interface, and then nothing is sent.
void GameReaders::Publish(QWidget* pGameWindow, bool bFocus)
{
    if (auto* pInterface = dynamic_cast<CGameAccessible*>(QAccessible::queryAccessibleInterface(pGameWindow)))
        pInterface->Publish(bFocus);
}

CGameDlg* CGameAccessible::Dlg() const
{
    // The cast holds because the constructor accepts nothing but a CGameDlg.
    return static_cast<CGameDlg*>(widget());
}

// Lists the children in order: the field, the buttons in the game's own order, then all the
// heads-up lines. A button at a corner for which no item was made is left out. The child functions
// all build on this list, so an index is good only until the buttons change.
std::vector<CGameItemAccessible*> CGameAccessible::Shown() const
{
    std::vector<CGameItemAccessible*> vecShown{m_pField};
    for (const GameButton& button : Dlg()->Buttons()) {
        for (CGameItemAccessible* pItem : m_vecButtons) {
            if (pItem->IsButtonAt(button.ptCorner))
                vecShown.push_back(pItem);
        }
    }
    vecShown.insert(vecShown.end(), m_vecHud.begin(), m_vecHud.end());
    return vecShown;
}

int CGameAccessible::childCount() const
{
    return static_cast<int>(Shown().size());
}

QAccessibleInterface* CGameAccessible::child(int nIndex) const
{
    const std::vector<CGameItemAccessible*> vecShown = Shown();
    return nIndex >= 0 && nIndex < static_cast<int>(vecShown.size())
        ? vecShown[static_cast<std::size_t>(nIndex)]
        : nullptr;
}

int CGameAccessible::indexOfChild(const QAccessibleInterface* pChild) const
{
    const std::vector<CGameItemAccessible*> vecShown = Shown();
    const auto it = std::find(vecShown.begin(), vecShown.end(), pChild);
    return it == vecShown.end() ? -1 : static_cast<int>(it - vecShown.begin());
}

QAccessibleInterface* CGameAccessible::childAt(int x, int y) const
{
    // The buttons and lines lie on the field's side or on it: they go first.
    const std::vector<CGameItemAccessible*> vecShown = Shown();
    // Shown puts the field first, so walking backwards reaches it last. The point is in screen
    // coordinates, as rect gives them.
    for (auto it = vecShown.rbegin(); it != vecShown.rend(); ++it) {
        if ((*it)->rect().contains(x, y))
            return *it;
    }
    return nullptr;
}

QAccessibleInterface* CGameAccessible::focusChild() const
{
    return Dlg()->hasFocus() ? m_pField : nullptr;
}

// Sends readers what changed since the last call. If the start button gives way to an answer
// button, the first is reported destroyed and the second created; an item shown both times is
// reported only if its name differs, as when a line's value goes from 10 to 20.
void CGameAccessible::Publish(bool bFocus)
{
    std::vector<std::pair<CGameItemAccessible*, QString>> vecNow;
    const std::vector<GameButton> buttons = Dlg()->Buttons();
    const std::vector<GameHudLine> lines = Dlg()->HudLines();
    for (CGameItemAccessible* pItem : Shown())
        vecNow.emplace_back(pItem, pItem->NameAmong(buttons, lines));
    const auto find = [](const auto& vec, CGameItemAccessible* pItem) {
        return std::find_if(vec.begin(), vec.end(), [pItem](const auto& p) { return p.first == pItem; });
    };
    for (const auto& [pItem, strName] : m_vecPublished) {
        if (find(vecNow, pItem) == vecNow.end()) {
            // Only the reader is told that the item is gone; the object stays registered and is
            // reported as created when its button returns.
            QAccessibleEvent event(pItem, QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&event);
        }
    }
    // The new list is stored before the events below go out, and the loop walks local copies, so
    // it does not depend on the member while readers respond.
    const std::vector<std::pair<CGameItemAccessible*, QString>> vecBefore = std::move(m_vecPublished);
    m_vecPublished = vecNow;
    for (const auto& [pItem, strName] : vecNow) {
        const auto it = find(vecBefore, pItem);
        if (it == vecBefore.end()) {
            QAccessibleEvent event(pItem, QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&event);
        } else if (it->second != strName) {
            QAccessibleEvent event(pItem, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
    // The focus event comes last, after any change of the field's name has been sent, and only
    // while the window really has the focus.
    if (bFocus && Dlg()->hasFocus()) {
        QAccessibleEvent event(m_pField, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}
