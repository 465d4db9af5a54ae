#pragma once

#include "grammar/GrammarStore.h"
#include "review/ReviewLog.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_set>

// A large grammar store of realistic lines: words of 2-6 Japanese characters,
// sentences of 20-50, levels 1 and 2, small wrong-answer counts.
inline GrammarStore SampleGrammarStore(std::size_t nEntries)
{
    static constexpr char16_t kKana[] =
        u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
        u"がぎぐげござじずぜぞだでどばびぶべぼ学校先生日本語文法試験勉強時間電車会社仕事友達家族天気";
    constexpr std::size_t kKanaCount = sizeof kKana / sizeof kKana[0] - 1;
    std::mt19937 random(20091109);
    const auto text = [&](int minLength, int maxLength) {
        std::u16string s(std::uniform_int_distribution<int>(minLength, maxLength)(random), u'\0');
        for (char16_t& c : s)
            c = kKana[std::uniform_int_distribution<std::size_t>(0, kKanaCount - 1)(random)];
        return s;
    };
    GrammarStore store;
    store.reserve(nEntries + 1);
    std::unordered_set<std::u16string> words;
    for (std::size_t i = 0; i < nEntries; ++i) {
        // Distinct words, each standing in its own sentence, as in a clean file.
        std::u16string word;
        do
            word = text(2, 6);
        while (!words.insert(word).second);
        std::u16string example = text(18 - static_cast<int>(word.size()), 48 - static_cast<int>(word.size()));
        example.insert(std::uniform_int_distribution<std::size_t>(0, example.size())(random), word);
        store.push_back(GrammarRecord{static_cast<std::int32_t>(i + 1), std::move(word), std::move(example),
                                      static_cast<std::int32_t>(1 + i % 2),
                                      static_cast<std::int32_t>(random() % 13)});
    }
    store.push_back(store.back());
    return store;
}

// A review log of four years of play from `start`: games of 40 answers a
// few seconds apart, to words of the first nWords entries, four in five
// right; its last game ends some weeks before the four years are up.
inline std::string SampleReviewLog(const GrammarStore& store, std::size_t nWords, std::size_t nAnswers,
                                   std::chrono::sys_seconds start)
{
    std::mt19937 random(20240917);
    const long long nGameGap = 4LL * 365 * 86400 / static_cast<long long>(nAnswers / 40) - 400;
    std::string text(kReviewLogHeader);
    text += '\n';
    auto time = start;
    for (std::size_t i = 0; i < nAnswers; ++i) {
        time += std::chrono::seconds(i % 40 == 0 ? nGameGap : 3 + random() % 9);
        const GrammarRecord& entry = store[random() % nWords];
        const FsrsGrade grade = random() % 5 == 0 ? FsrsGrade::Again : FsrsGrade::Good;
        text += *FormatReviewLogLine(time, entry.strGrammar, grade, 1000 + random() % 9000);
    }
    return text;
}
