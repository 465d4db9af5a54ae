#pragma once

#include "grammar/GrammarStore.h"

#include <string>

// What the game rules need from the world outside them: the game window
// implements it on Qt, tests fake it. Every box is modal to the game window.
class IGameHost
{
public:
    virtual ~IGameHost() = default;

    // The game window's Yes/No box; true for Yes.
    virtual bool AskYesNo(const std::u16string& strText, const std::u16string& strCaption) = 0;

    // The game window's own box with an OK button ("Corrent grammar").
    virtual void ShowMessage(const std::u16string& strText, const std::u16string& strCaption) = 0;

    // The application's box (caption "Zettelkram", OK), owned by the game
    // window so that no click behind it reaches the game.
    virtual void ShowAppMessage(const std::u16string& strText) = 0;

    // The frame timer (id 120, 100 ms).
    virtual void StopFrameTimer() = 0;
    virtual void StartFrameTimer() = 0;

    // The settings entry "HighScore" of section "ZIVUZUVO", default 0.
    virtual int ReadHighScore() = 0;
    virtual void WriteHighScore(int nHighScore) = 0;

    // The panel's level filter.
    virtual LevelFilter GetLevelFilter() = 0;

    // Which of the panel's radio buttons "Level 1" (1) or "Level 2" (2) is
    // checked; kLevelBoth for neither.
    virtual LevelFilter LevelChecked() = 0;

    // The list view writes the grammar file, then refills the list.
    virtual void SaveGrammarFile() = 0;
    virtual void FillGrammarList() = 0;

    // Hides the game window (the dialog's OK); the object lives on.
    virtual void HideWindow() = 0;

    // The random source: a value from 0 to 32767 (std::rand in the program).
    virtual int Rand() = 0;

    // A new question is shown and can be answered: after the falling-words
    // box, after the answer's animation and box, after a time-out's box.
    virtual void OnQuestionAsked() { }

    // An answer the game judged (a click, or a time-out as wrong), reported
    // before the game moves on. The normal game's last click is not judged.
    // pChosen is the entry whose word the learner picked, null for a
    // time-out; strSentence the sentence the question showed.
    virtual void OnAnswerJudged(const GrammarRecord& /*entry*/, bool /*bRight*/,
                                const GrammarRecord* /*pChosen*/, const std::u16string& /*strSentence*/)
    {
    }

    // A right answer was scored: the score and the lives now hold it. A miss
    // is told by the "Corrent grammar" box instead.
    virtual void OnRightAnswerScored() { }
};
