#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A small up/down arrow control beside a buddy field: each step reads the
// number in the field, moves it by one within the range (no wrap) and writes
// it back as an integer. The field itself accepts any text.
class CUpDownCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit CUpDownCtrl(QWidget* parent = nullptr);

    void SetBuddy(QLineEdit* pBuddy) { m_pBuddy = pBuddy; }
    void SetRange(int nLower, int nUpper);
    void SetPos(int nPos);
    // Names the control and its arrows for screen readers after the field's
    // name.
    void SetAccessibleNames(const QString& strField);

    // One step up (+1) or down (-1), as a click on an arrow or the Up and
    // Down keys in the buddy do.
    void Step(int nDelta);

    QToolButton* UpButton() const { return m_pUp; }
    QToolButton* DownButton() const { return m_pDown; }

signals:
    // The buddy's text was changed by a step.
    void stepped();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* m_pBuddy = nullptr;
    QToolButton* m_pUp;
    QToolButton* m_pDown;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
};
