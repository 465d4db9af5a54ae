#pragma once

// The game rules' tests share one fake host, the store they play and the
// fixture that clicks and steps the game.

#include "quiz/CGameRules.h"
#include "quiz/IGameHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

inline std::string Narrow(const std::u16string& str)
{
    std::string out;
    for (char16_t c : str)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Records every call in order; boxes answer at once and may run frames of
// their own, as the real window does while a box is open.
class FakeHost : public IGameHost
{
public:
    bool AskYesNo(const std::u16string& strText, const std::u16string& strCaption) override
    {
        log.push_back("ask:" + Narrow(strCaption) + ":" + Narrow(strText));
        InBox();
        return bYes;
    }
    void ShowMessage(const std::u16string& strText, const std::u16string& strCaption) override
    {
        log.push_back("box:" + Narrow(strCaption));
        messages.push_back(strText);
        InBox();
    }
    void ShowAppMessage(const std::u16string& strText) override
    {
        log.push_back("app");
        appMessages.push_back(strText);
        InBox();
    }
    void StopFrameTimer() override { log.push_back("stop"); }
    void StartFrameTimer() override { log.push_back("start"); }
    int ReadHighScore() override { return nStoredHighScore; }
    void WriteHighScore(int n) override
    {
        log.push_back("write:" + std::to_string(n));
        nStoredHighScore = n;
    }
    LevelFilter GetLevelFilter() override { return static_cast<LevelFilter>(nLevelFilter); }
    LevelFilter LevelChecked() override { return static_cast<LevelFilter>(nLevelChecked); }
    void SaveGrammarFile() override { log.push_back("save"); }
    void FillGrammarList() override { log.push_back("fill"); }
    void HideWindow() override { log.push_back("hide"); }
    int Rand() override
    {
        ++nRandCalls;
        if (!script.empty()) {
            const int n = script.front();
            script.pop_front();
            return n;
        }
        return fnRand ? fnRand() : 0;
    }
    // The hooks go to a list of their own: the log above reads as before.
    void OnQuestionAsked() override { hooks.push_back("asked"); }
    std::u16string lastChosen; // the word picked at the last judged answer; empty for a time-out
    std::u16string lastSentence; // the sentence that question showed
    void OnAnswerJudged(const GrammarRecord& entry, bool bRight, const GrammarRecord* pChosen,
                        const std::u16string& strSentence) override
    {
        hooks.push_back((bRight ? "right:" : "wrong:") + Narrow(entry.strGrammar));
        lastChosen = pChosen ? pChosen->strGrammar : u"";
        lastSentence = strSentence;
        if (onJudged)
            onJudged();
    }
    void OnRightAnswerScored() override
    {
        ++nRightScored;
        if (onRightScored)
            onRightScored();
    }

    std::size_t Count(const std::string& prefix) const
    {
        return std::count_if(log.begin(), log.end(),
                             [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }
    std::ptrdiff_t IndexOf(const std::string& prefix) const
    {
        const auto it = std::find_if(log.begin(), log.end(),
                                     [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
        return it == log.end() ? -1 : it - log.begin();
    }

    std::vector<std::string> log;
    std::vector<std::u16string> messages;
    std::vector<std::u16string> appMessages;
    std::deque<int> script;
    std::function<int()> fnRand;
    std::function<void()> onBox;
    std::function<void()> onJudged;
    std::function<void()> onRightScored;
    int nRightScored = 0;
    std::vector<std::string> hooks;
    bool bYes = false;
    int nStoredHighScore = 0;
    int nLevelFilter = 0;
    int nLevelChecked = 0;
    int nRandCalls = 0;

private:
    void InBox()
    {
        if (onBox && nDepth == 0) {
            ++nDepth;
            onBox();
            --nDepth;
        }
    }
    int nDepth = 0;
};

// Entry i has the number i + 1, the word "w<i+1>" and the sentence "ex <i+1>",
// followed by the trailer record.
inline GrammarStore MakeStore(int nEntries, int nLevel = 1)
{
    GrammarStore store;
    for (int i = 0; i < nEntries; ++i) {
        const std::string num = std::to_string(i + 1);
        const std::u16string u(num.begin(), num.end());
        store.push_back({i + 1, u"w" + u, u"ex " + u, nLevel, 0});
    }
    if (!store.empty())
        store.push_back(store.back());
    return store;
}

// With every draw 0 the shuffle gives [n-1, 0, 1, ..., n-2] and every answer
// sits on button 0: the first question of a game is store position 1.
class GameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CGameRules::ResetProcessStateForTests();
        Load(MakeStore(10));
    }

    void Load(GrammarStore newStore)
    {
        store = std::move(newStore);
        rules.SetButtonSize({140, 40});
        rules.ResetGame();
        host.log.clear();
    }

    void ClickAt(GamePoint pt)
    {
        rules.OnMouseMove(pt);
        rules.OnLButtonDown(pt);
    }
    void ClickButton(GamePoint corner) { ClickAt({corner.x + 10, corner.y + 10}); }
    // The centre of a button of the fixture's size, where a key clicks.
    static GamePoint Centre(GamePoint corner) { return {corner.x + 70, corner.y + 20}; }
    void Start(bool bFalling = false)
    {
        host.bYes = bFalling;
        ClickButton(CGameRules::kStartButton);
    }
    void Answer(bool bRight)
    {
        const int n = bRight ? rules.State().m_nAnswerPos : (rules.State().m_nAnswerPos + 1) % 4;
        ClickButton(CGameRules::kAnswerButtons[n]);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            rules.OnPaint();
    }
    const GrammarRecord& Current() { return store[rules.State().m_vecQuestion[rules.State().m_nCur]]; }

    FakeHost host;
    GrammarStore store;
    CGameRules rules{host, &store};
};
