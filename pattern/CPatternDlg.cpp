/*
 * Shows one pattern card as a scrolling column of labels and ruby texts. ShowCard keeps a copy of
 * the card, and Fill builds a new contents widget from it, adding parts in reading order through
 * AddHeading and AddText, then hands the widget to the scroll area. The copy button turns the same
 * stored card into text, so it matches what the window shows.
 */
#include "CPatternDlg.h"

#include "CRubyText.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString Q(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

} // namespace

CPatternDlg::CPatternDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PatternWindow"));
    setWindowTitle(QStringLiteral("Pattern"));
    setModal(false);
    auto* pLayout = new QVBoxLayout(this);
    m_pScroll = new QScrollArea(this);
    m_pScroll->setWidgetResizable(true);
    m_pScroll->setFrameShape(QFrame::NoFrame);
    // The parts wrap to the window's width.
    m_pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pLayout->addWidget(m_pScroll);
    auto* pButtons = new QDialogButtonBox(this);
    m_btnCopy = pButtons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    m_btnCopy->setToolTip(QStringLiteral("Put the whole card on the clipboard as text"));
    QPushButton* pClose = pButtons->addButton(QDialogButtonBox::Close);
    // Push buttons in a QDialog are auto-default, so Enter pressed on a text part would click one
    // of them; this and the next line stop that.
    m_btnCopy->setAutoDefault(false);
    pClose->setAutoDefault(false);
    connect(m_btnCopy, &QPushButton::clicked, this, &CPatternDlg::CopyCard);
    connect(pClose, &QPushButton::clicked, this, &QDialog::close);
    pLayout->addWidget(pButtons);
    resize(560, 620);
}

void CPatternDlg::ShowCard(const PatternCard& card)
{
    // The copy lets CopyCard use the card later, whatever becomes of the caller's object.
    m_card = card;
    Fill();
    show();
    raise();
    activateWindow();
}

// Like AddText, this adds to m_pContents and m_pParts, so Fill must have set both first.
void CPatternDlg::AddHeading(const QString& strText)
{
    auto* pLabel = new QLabel(strText, m_pContents);
    QFont bold = pLabel->font();
    bold.setBold(true);
    pLabel->setFont(bold);
    // Left to guess the format, a QLabel could take text that looks like markup for rich text.
    pLabel->setTextFormat(Qt::PlainText);
    pLabel->setAccessibleName(strText);
    m_pParts->addSpacing(pLabel->fontMetrics().height() / 2);
    m_pParts->addWidget(pLabel);
}

void CPatternDlg::AddText(const QString& strText, const QString& strName, bool bShowName)
{
    auto* pLabel = new QLabel(bShowName ? strName + QStringLiteral(": ") + strText : strText, m_pContents);
    pLabel->setTextFormat(Qt::PlainText);
    pLabel->setWordWrap(true);
    // Read in turn by keyboard: Tab stops at each part.
    pLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // This must follow setTextInteractionFlags, which sets a focus policy of its own and would
    // overwrite this one.
    pLabel->setFocusPolicy(Qt::TabFocus);
    pLabel->setAccessibleName(strName.isEmpty() ? strText : strName + QStringLiteral(": ") + strText);
    m_pParts->addWidget(pLabel);
}

void CPatternDlg::Fill()
{
    // The old parts go with their widget; the scroll area starts at the top.
    m_pContents = new QWidget;
    // The layout is attached before the widget goes to the scroll area at the end of Fill, as
    // QScrollArea needs in order to size it.
    m_pParts = new QVBoxLayout(m_pContents);
    setWindowTitle(QStringLiteral("Pattern: ") + Q(m_card.strCaption));

    auto* pWord = new CRubyText(m_card.strCaption, m_card.vecWordReadings, m_pContents);
    QFont large = pWord->font();
    large.setPointSizeF(large.pointSizeF() * 1.8);
    pWord->setFont(large);
    pWord->setObjectName(QStringLiteral("PatternWord"));
    m_pParts->addWidget(pWord);
    // Other level values mean no level line at all.
    if (m_card.nLevel == 1 || m_card.nLevel == 2)
        AddText(QStringLiteral("JLPT level %1").arg(m_card.nLevel), QString());
    if (!m_card.strMeaning.empty())
        AddText(Q(m_card.strMeaning), QStringLiteral("Meaning"));
    if (!m_card.strOwnLine.empty())
        AddText(Q(m_card.strOwnLine), QStringLiteral("How it is used"));

    // Each group gets a heading of its own, so two groups show the heading twice.
    for (const std::vector<PatternCard::Neighbour>& group : m_card.vecGroups) {
        AddHeading(QStringLiteral("Not to confuse with"));
        for (const PatternCard::Neighbour& other : group) {
            const QString strWord = Q(AnswerCaption(other.strWord));
            AddText(other.strLine.empty() ? strWord : strWord + QStringLiteral(": ") + Q(other.strLine),
                    QString());
        }
    }

    if (!m_card.vecExamples.empty())
        AddHeading(QStringLiteral("Examples"));
    int nExample = 0;
    for (const PatternCard::Example& example : m_card.vecExamples) {
        auto* pSentence = new CRubyText(example.strText, example.vecReadings, m_pContents);
        // The names count from 1 in card order: Example1, Example2 and so on.
        pSentence->setObjectName(QStringLiteral("Example%1").arg(++nExample));
        QFont sentenceFont = pSentence->font();
        sentenceFont.setPointSizeF(sentenceFont.pointSizeF() * 1.3);
        pSentence->setFont(sentenceFont);
        m_pParts->addWidget(pSentence);
        if (!example.strTranslation.empty())
            AddText(Q(example.strTranslation), QStringLiteral("Translation"));
    }

    // A card without figures, or with no answers yet, ends after the examples; the test also keeps
    // the percentage below from dividing by zero.
    if (m_card.figures && m_card.figures->nAnswers > 0) {
        const PatternFigures& f = *m_card.figures;
        AddHeading(QStringLiteral("Your answers"));
        // The share is rounded to a whole percent: 7 right out of 9 is 77.8, shown as 78%.
        AddText(QStringLiteral("%1 answered, %2% right, %3 %4")
                    .arg(f.nAnswers)
                    .arg(std::lround(100.0 * f.nRight / f.nAnswers))
                    .arg(f.nMisses)
                    .arg(f.nMisses == 1 ? QStringLiteral("miss") : QStringLiteral("misses")),
                QString());
        if (!f.strLastAnswer.empty())
            AddText(Q(f.strLastAnswer), QStringLiteral("Last answered"), true);
        if (!f.strDue.empty())
            AddText(Q(f.strDue), QStringLiteral("Due"), true);
        // What counts is whether a value is present, not its size, so a stability of 0 is still
        // shown, as "0.0 days".
        if (f.dStability)
            AddText(QStringLiteral("%1 days").arg(*f.dStability, 0, 'f', 1), QStringLiteral("Stability"),
                    true);
        if (f.dRecall)
            AddText(QStringLiteral("%1%").arg(std::lround(*f.dRecall * 100)),
                    QStringLiteral("Chance of recall now"), true);
    }
    // The stretch takes up spare height, so a short card stays at the top instead of spreading
    // out.
    m_pParts->addStretch(1);
    // setWidget takes ownership of the new contents and deletes the widget it held before, with
    // all its labels.
    m_pScroll->setWidget(m_pContents);
}

void CPatternDlg::CopyCard()
{
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(PatternCardText(m_card)));
}
