// A merge of its own result against the same base and shipped file must
// change nothing: a start killed between the merged save and the base's
// write merges again at the next start. The input chooses small files over a
// few words, sentences and levels, so that renames, merges, edits and the
// history meet often; the merged result is merged again.

#include "grammar/GrammarMerge.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Reads the input a byte at a time; past its end every byte is 0.
class Bytes
{
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) { }
    int Next(int n) { return m_at < m_size ? m_data[m_at++] % n : 0; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

std::u16string Word(Bytes& in)
{
    static const char16_t* const kWords[] = {u"ものの",     u"ばかりに", u"極まる",
                                             u"極まりない", u"矢先に",   u"につけ"};
    return kWords[in.Next(6)];
}

std::u16string Sentence(Bytes& in)
{
    static const char16_t* const kSentences[] = {u"例一", u"例二", u"例三"};
    return kSentences[in.Next(3)];
}

// A store as a load gives it: numbered 1...n, with its trailer record.
GrammarStore Store(Bytes& in)
{
    GrammarStore store;
    const int n = in.Next(6);
    for (int i = 0; i < n; ++i)
        store.push_back(
            {i + 1, Word(in), Sentence(in), 1 + in.Next(2), in.Next(4) == 3 ? 0x7FFFFFFF : in.Next(4)});
    if (!store.empty())
        store.push_back(store.back());
    return store;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    const GrammarStore base = Store(in);
    const GrammarStore learner = Store(in);
    const GrammarStore shipped = Store(in);
    Renames renames;
    for (int i = in.Next(4); i > 0; --i) {
        std::u16string strOld = Word(in);
        std::u16string strNew = Word(in);
        if (strOld != strNew)
            renames.Set(std::move(strOld), std::move(strNew));
    }
    ShippedHistory history;
    for (int i = in.Next(4); i > 0; --i)
        history.Add(Word(in), 1 + in.Next(2), Sentence(in));

    const GrammarMergeResult first = MergeGrammar(base, learner, shipped, renames, history);
    // Nothing changed is the copy as it was.
    if (!first.Changes() && first.store != learner)
        std::abort();
    const GrammarMergeResult second = MergeGrammar(base, first.store, shipped, renames, history);
    if (second.Changes() || second.store != first.store)
        std::abort();
    return 0;
}
