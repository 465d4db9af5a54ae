#pragma once

#include <QBasicTimer>
#include <QObject>

// Stops the text cursor blinking after a while without input, as desktops
// commonly do: a blinking cursor redraws twice a second for as long as the
// program sits beside the learner's work, which is all day. Any key, click or
// mouse movement in the program makes it blink again.
class CCursorBlinkLimit : public QObject
{
public:
    static constexpr int kBlinkMs = 10000;

    explicit CCursorBlinkLimit(QObject* pParent = nullptr, int nBlinkMs = kBlinkMs);
    ~CCursorBlinkLimit() override;

    bool IsBlinking() const;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;

private:
    void Blink(bool bOn);

    int m_nFlashTime;
    int m_nBlinkMs;
    QBasicTimer m_timerStop;
};
