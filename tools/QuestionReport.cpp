/*
 * Plays the game's rules without a window and prints the questions they draw, one TAB-separated
 * line each. RunQuestions reads the arguments and the grammar file, sets up the rules over a host
 * that shows nothing, then loops: with no game running it starts one, otherwise it prints the
 * current question and answers it right, which brings the next. Games follow one another until N
 * lines are gathered. The lines are written together at the end, so a run that stops on an error
 * leaves standard output empty.
 */
#include "QuestionReport.h"

#include "ReportOptions.h"
#include "grammar/CompanionNames.h"
#include "grammar/ConfusableGroups.h"
#include "grammar/ExampleSentences.h"
#include "grammar/Utf8.h"
#include "quiz/CGameRules.h"
#include "quiz/GameScreen.h"
#include "quiz/IGameHost.h"
#include "review/ReviewLog.h"
#include "storage/GrammarLoad.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

int Usage(const std::string& message)
{
    return ReportUsage(message,
                       "usage: zettelkram-check --questions N [--review] [--level 0|1|2] [--seed S]\n"
                       "                        [--groups FILE] GRAMMAR-FILE\n");
}

// The whole text must be the number: "12x" stops at the x and gives nullopt, as do an empty text,
// a leading plus and a value too large for long long. "-1" does parse, so each caller checks its
// own range.
std::optional<long long> Number(const std::string& text)
{
    long long n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return n;
}

// The game's outside world for a player who answers every question right:
// no falling words, no boxes, the C library's random sequence.
class ReviewerHost : public IGameHost
{
public:
    // One filter answers both level questions of the host, so the rules draw from the same level
    // that RunQuestions counted its entries for.
    explicit ReviewerHost(LevelFilter nLevelFilter) : m_nLevelFilter(nLevelFilter) { }

    bool AskYesNo(const std::u16string&, const std::u16string&) override { return false; }
    void ShowMessage(const std::u16string&, const std::u16string&) override { }
    void ShowAppMessage(const std::u16string&) override { }
    void StopFrameTimer() override { }
    void StartFrameTimer() override { }
    int ReadHighScore() override { return 0; }
    void WriteHighScore(int) override { }
    LevelFilter GetLevelFilter() override { return m_nLevelFilter; }
    LevelFilter LevelChecked() override { return m_nLevelFilter; }
    void SaveGrammarFile() override { }
    void FillGrammarList() override { }
    void HideWindow() override { }
    // Draws from the generator that RunQuestions seeds. A different source here would make --seed
    // lose its effect on these draws.
    int Rand() override { return std::rand(); }

private:
    LevelFilter m_nLevelFilter;
};

} // namespace

int RunQuestions(const CommandLine& args)
{
    std::optional<long long> nCount;
    bool bReview = false;
    LevelFilter nLevel = kLevelBoth;
    unsigned nSeed = 1;
    std::optional<std::filesystem::path> groups;
    std::optional<std::filesystem::path> grammarFile;
    std::string strGrammarFile;
    // Argument 0 is the program's name. An option given twice keeps its last value, while a second
    // grammar file is refused.
    for (int i = 1; i < args.Count(); ++i) {
        const std::string& arg = args.Text(i);
        // The options that take a value are listed once here, so the test below covers every ++i
        // in the branches, and none of them can step past the last argument.
        const bool bValue = arg == "--questions" || arg == "--level" || arg == "--seed" || arg == "--groups";
        if (bValue && i + 1 >= args.Count())
            return Usage(arg + " needs a value");
        if (arg == "--questions") {
            nCount = Number(args.Text(++i));
            if (!nCount || *nCount < 1)
                return Usage("--questions takes a number of questions, 1 or more");
        } else if (arg == "--level") {
            const std::optional<long long> n = Number(args.Text(++i));
            if (!n || *n < 0 || *n > 2)
                return Usage("--level takes 0 (both levels), 1 or 2");
            nLevel = static_cast<LevelFilter>(*n);
        } else if (arg == "--seed") {
            const std::optional<long long> n = Number(args.Text(++i));
            // The range is tested on the long long before the cast, since 4294967296 would
            // otherwise wrap to 0 where unsigned has 32 bits and silently repeat another seed's
            // questions.
            if (!n || *n < 0 || *n > 4294967295LL)
                return Usage("--seed takes a whole number from 0 to 4294967295");
            nSeed = static_cast<unsigned>(*n);
        } else if (arg == "--groups") {
            groups = args.Path(++i);
        } else if (arg == "--review") {
            bReview = true;
        } else if (!arg.empty() && arg[0] == '-') {
            // Text that starts with a dash and matched no branch above ends the run, so a mistyped
            // option is not taken for the grammar file.
            return Usage("unknown option " + arg);
        } else if (grammarFile) {
            return Usage("one grammar file only");
        } else {
            grammarFile = args.Path(i);
            strGrammarFile = arg;
        }
    }
    if (!nCount || !grammarFile)
        return Usage("expected --questions N and a grammar file");

    GrammarStore store;
    if (LoadGrammarFile(*grammarFile, store) != FileError::None) {
        std::fprintf(stderr, "zettelkram-check: cannot read %s\n", strGrammarFile.c_str());
        return kUnreadable;
    }
    // Must come before the loop below, which counts only printed questions: if no game could
    // start, it would go round without end.
    if (PoolPositions(store, nLevel).size() < CGameRules::kMinQuestions) {
        std::fprintf(stderr, "zettelkram-check: fewer than %zu entries at that level: no game\n",
                     CGameRules::kMinQuestions);
        return kUnreadable;
    }
    // Without --groups the groups come from the companion file in the grammar file's own folder.
    const ConfusableGroups confusable =
        ReadConfusableGroups({groups ? *groups : grammarFile->parent_path() / CompanionNames::kConfusable});

    // The program seeds the same generator at start-up; the same S repeats
    // the same questions with the same C library.
    std::srand(nSeed);
    ReviewerHost host(nLevel);
    // The rules get the host, the store and the groups by reference or address. All three are
    // declared earlier in this function and so are destroyed after the rules.
    CGameRules rules(host, &store);
    rules.SetConfusableGroups(&confusable);
    rules.ResetGame();
    // A review asks every pattern of the level, each with one of its
    // sentences in turn: the grammar file's own, then those of sentences.tsv
    // beside it that the game can blank, one more with every round.
    const ExampleSentences sentences =
        ReadExampleSentences({grammarFile->parent_path() / CompanionNames::kSentences});
    const std::vector<unsigned> vecPool = PoolPositions(store, nLevel);
    int nRound = 0;
    const auto startReview = [&] {
        std::vector<std::u16string> vecAsked;
        for (const unsigned nPos : vecPool) {
            // The entry's own sentence comes first, so round 0 asks it, and the list has at least
            // one element for the remainder below to divide by.
            std::vector<std::u16string> vecAll{store[nPos].strExample};
            for (std::u16string& strOther : OtherBlankableSentences(store[nPos], sentences))
                vecAll.push_back(std::move(strOther));
            // With three sentences, rounds 0, 1, 2 and 3 ask the first, second, third and first
            // again. A pattern with one sentence asks it in every round.
            vecAsked.push_back(vecAll[static_cast<std::size_t>(nRound) % vecAll.size()]);
        }
        ++nRound;
        // The sentences stand in the same order as the pool's positions, one for each, so the two
        // lists must be built by the same loop. The pool itself is kept for the next round.
        rules.StartReview(vecPool, std::move(vecAsked));
    };
    std::string out = bReview ? "level\tsentence\tchoice1\tchoice2\tchoice3\tchoice4\tright\tasked\n"
                              : "level\tsentence\tchoice1\tchoice2\tchoice3\tchoice4\tright\n";
    // The count rises only when a line has been added. The pass that starts a game prints nothing
    // and leaves n as it was, so N may span several games or end in the middle of one.
    for (long long n = 0; n < *nCount;) {
        if (!rules.IsPlaying()) {
            if (bReview)
                startReview();
            else
                rules.StartGame();
            continue;
        }
        // Entry, state and sentence all belong to the current question, so the whole line is built
        // before the answer at the end of the pass moves the rules on.
        const GrammarRecord* pEntry = rules.CurrentEntry();
        const GameState state = rules.State();
        out += std::to_string(pEntry->nLevel) + '\t'
            + Utf16ToUtf8(BlankGrammarWord(pEntry->strGrammar, rules.SentenceAsked()));
        for (unsigned nChoice : state.m_nChoice) {
            // A choice without an entry still adds its TAB and an empty cell, which keeps the
            // columns after it under their headings.
            const GrammarRecord* pChoice = rules.Entry(nChoice);
            out += '\t' + (pChoice ? Utf16ToUtf8(AnswerCaption(pChoice->strGrammar)) : std::string());
        }
        // The position counts from 0 and the headings from 1, so position 0 is printed as 1 and
        // means choice1.
        out += '\t' + std::to_string(state.m_nAnswerPos + 1);
        // Which sentence: the grammar file's own, or the log's key of another.
        if (bReview)
            out += '\t'
                + (rules.SentenceAsked() == pEntry->strExample ? std::string("own")
                                                               : ReviewSentenceKey(rules.SentenceAsked()));
        out += '\n';
        ++n;
        // Every answer right, as a click on the right button plays it.
        if (rules.QuestionsLeft() == 1)
            rules.EndGame(true);
        else
            rules.RightAnswer();
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
