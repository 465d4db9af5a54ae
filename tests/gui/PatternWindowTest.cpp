#include "pattern/CPatternDlg.h"
#include "pattern/CRubyText.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

PatternCard SampleCard()
{
    PatternCard card;
    card.strWord = card.strCaption = u"この期に及んで";
    card.vecWordReadings = {{u"この期", u"このご"}, {u"及んで", u"およんで"}};
    card.nLevel = 1;
    card.strMeaning = u"at this late stage; この期に及んで + complaint";
    card.vecGroups = {{{u"今さら", u"Spoken; no sense of a final moment."}}};
    card.vecExamples = {{u"この期に及んで弁償を拒むとは。",
                         u"To refuse to pay for it, at this stage!",
                         {{u"弁償", u"べんしょう"}}},
                        {u"この期に及んで言い訳か。", u"Excuses, even now?", {}}};
    card.figures = PatternFigures{5, 4, 1, u"2 Jan 2027", u"9 Jan 2027", 6.0, 0.9};
    return card;
}

// Each reading sits above its own word, centred on it, and the widget is as
// high as its lines of base text and readings need.
TEST(PatternWindowTest, ReadingsAreDrawnAboveTheirWords)
{
    CRubyText text(u"この期に及んで弁償を拒むとは。",
                   {{u"弁償", u"べんしょう"}, {u"この期", u"このご"}, {u"無い", u"ない"}});
    EXPECT_EQ(text.accessibleName(),
              QStringLiteral("この期（このご）に及んで弁償（べんしょう）を拒むとは。"));
    const auto placed = text.Layout(2000);
    ASSERT_EQ(placed.size(), 2u);
    for (const CRubyText::Placed& p : placed) {
        EXPECT_LE(p.readingBox.bottom(), p.wordBox.top() + 0.5);
        EXPECT_NEAR(p.readingBox.center().x(), p.wordBox.center().x(), 0.5);
    }
    EXPECT_LT(placed[0].wordBox.left(), placed[1].wordBox.left());
    // Narrow: the text wraps, a word with its reading is never split.
    const auto narrow = text.Layout(text.fontMetrics().averageCharWidth() * 8);
    EXPECT_GT(narrow.back().wordBox.top(), narrow.front().wordBox.top());
    EXPECT_GT(text.heightForWidth(text.fontMetrics().averageCharWidth() * 8), text.heightForWidth(2000));
}

// Every part is named and reached by Tab; Copy puts the card's text on the
// clipboard.
TEST(PatternWindowTest, EveryPartIsNamedReachedByKeyboardAndCopied)
{
    CPatternDlg dlg;
    dlg.ShowCard(SampleCard());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Pattern: この期に及んで"));
    QStringList names;
    for (QWidget* pPart : dlg.findChildren<QWidget*>()) {
        if (pPart->focusPolicy() & Qt::TabFocus && !qobject_cast<QPushButton*>(pPart)
            && !pPart->accessibleName().isEmpty())
            names << pPart->accessibleName();
    }
    for (const char* expected :
         {"この期（このご）に及んで（およんで）", "JLPT level 1",
          "Meaning: at this late stage; この期に及んで + complaint",
          "今さら: Spoken; no sense of a final moment.", "この期に及んで弁償（べんしょう）を拒むとは。",
          "Translation: To refuse to pay for it, at this stage!", "5 answered, 80% right, 1 miss",
          "Due: 9 Jan 2027", "Chance of recall now: 90%"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(expected))) << expected;

    dlg.CopyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdU16String(PatternCardText(SampleCard())));

    // A card without figures or groups shows none of their parts.
    PatternCard plain = SampleCard();
    plain.figures.reset();
    plain.vecGroups.clear();
    dlg.ShowCard(plain);
    for (QLabel* pLabel : dlg.findChildren<QLabel*>())
        EXPECT_FALSE(pLabel->text().contains(QStringLiteral("answered"))
                     || pLabel->text().contains(QStringLiteral("今さら")))
            << pLabel->text().toStdString();
}

} // namespace
