/*
 * Two stacked arrow buttons that step the whole number in a neighbouring text field. A click calls
 * Step, which passes the field's text, the last position and the bounds to PeriodField::Step,
 * keeps the result as the new position, writes it to the field and emits stepped.
 */
#include "CUpDownCtrl.h"

#include "rotation/PeriodField.h"

#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

CUpDownCtrl::CUpDownCtrl(QWidget* parent)
    : QWidget(parent)
    , m_pUp(new QToolButton(this))
    , m_pDown(new QToolButton(this))
{
    for (QToolButton* pButton : {m_pUp, m_pDown}) {
        // The arrows take no focus, so it stays in the field while they are clicked.
        pButton->setFocusPolicy(Qt::NoFocus);
        pButton->setAutoRepeat(true);
        pButton->setIconSize(QSize(6, 6));
    }
    m_pUp->setArrowType(Qt::UpArrow);
    m_pDown->setArrowType(Qt::DownArrow);
    connect(m_pUp, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(m_pDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CUpDownCtrl::SetRange(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
    // The bounds may come in either order, but std::clamp needs the lower first: SetRange(100, 0)
    // with position 120 gives 100.
    m_nPos = std::clamp(m_nPos, std::min(nLower, nUpper), std::max(nLower, nUpper));
}

void CUpDownCtrl::SetPos(int nPos)
{
    m_nPos = std::clamp(nPos, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper));
}

void CUpDownCtrl::SetAccessibleNames(const QString& strField)
{
    setAccessibleName(strField + QStringLiteral(" arrows"));
    m_pUp->setAccessibleName(strField + QStringLiteral(" up"));
    m_pDown->setAccessibleName(strField + QStringLiteral(" down"));
    m_pUp->setToolTip(QStringLiteral("One second more"));
    m_pDown->setToolTip(QStringLiteral("One second less"));
}

void CUpDownCtrl::Step(int nDelta)
{
    const std::u16string text = m_pBuddy ? m_pBuddy->text().toStdU16String() : std::u16string();
    m_nPos = PeriodField::Step(text, m_nPos, nDelta, m_nLower, m_nUpper);
    if (m_pBuddy)
        m_pBuddy->setText(QString::number(m_nPos));
    emit stepped();
}

void CUpDownCtrl::resizeEvent(QResizeEvent*)
{
    // With an odd height the lower arrow gets the spare pixel: 21 splits into 10 and 11.
    const int nHalf = height() / 2;
    m_pUp->setGeometry(0, 0, width(), nHalf);
    m_pDown->setGeometry(0, nHalf, width(), height() - nHalf);
}
