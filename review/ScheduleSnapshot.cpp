// The schedule's snapshot: what a replay of the start of a log made of the
// schedule, kept so that the next run replays only the lines after it. It is
// a cache of this computer's: the numbers are written as the machine holds
// them, and a snapshot made elsewhere, or of anything else, is not taken.

#include "Schedule.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// The text is 14 characters, and the array fills up with two zeros to 16 bytes. All 16 are written
// and compared. The layout is nowhere described in the snapshot itself, so a change to any record
// or to the order of fields needs another text here, or older snapshots with a good checksum would
// be read wrongly.
constexpr char kMagic[16] = "ZK schedule 2\n";
// Written as the machine holds it: one with the opposite byte order would read 0x04030201 and
// refuse the snapshot.
constexpr std::uint32_t kByteOrder = 0x01020304;

// Appends values as raw bytes, one straight after another with no alignment between them. Reader
// has to take them back with the same types in the same order.
class Writer
{
public:
    template <typename T>
    void Put(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* p = reinterpret_cast<const char*>(&value);
        m_bytes.append(p, sizeof value);
    }
    void PutTime(const std::optional<std::chrono::sys_seconds>& time)
    {
        // A flag and a value, 16 bytes whether or not there is a time, because 0 seconds is itself
        // a valid time and could not stand for none.
        Put<std::int64_t>(time.has_value());
        Put<std::int64_t>(time ? time->time_since_epoch().count() : 0);
    }
    std::string& Bytes() { return m_bytes; }

private:
    std::string m_bytes;
};

// Walks over bytes it does not own, which must outlive it. m_nAt never passes the end as long as
// GetBytes is only asked for what Left() allows, so the subtractions here cannot wrap.
class Reader
{
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) { }

    template <typename T>
    bool Get(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (m_bytes.size() - m_nAt < sizeof value)
            return false;
        // Copied rather than read through a cast pointer, as the position in the snapshot need not
        // be aligned for T.
        std::memcpy(&value, m_bytes.data() + m_nAt, sizeof value);
        m_nAt += sizeof value;
        return true;
    }
    bool GetTime(std::optional<std::chrono::sys_seconds>& time)
    {
        std::int64_t nHas = 0, nSeconds = 0;
        if (!Get(nHas) || !Get(nSeconds) || (nHas != 0 && nHas != 1))
            return false;
        time.reset();
        if (nHas)
            time = std::chrono::sys_seconds(std::chrono::seconds(nSeconds));
        return true;
    }
    // Does not check the length: the caller compares with Left() first.
    void GetBytes(void* p, std::size_t n)
    {
        std::memcpy(p, m_bytes.data() + m_nAt, n);
        m_nAt += n;
    }
    std::size_t Left() const { return m_bytes.size() - m_nAt; }

private:
    std::string_view m_bytes;
    std::size_t m_nAt = 0;
};

std::uint64_t Hash(std::string_view bytes)
{
    return ReviewChecksum(bytes);
}

// The view points into the vector's own memory and holds only until the vector changes.
template <typename T>
std::string_view BytesOf(const std::vector<T>& vec)
{
    return {reinterpret_cast<const char*>(vec.data()), vec.size() * sizeof(T)};
}

// One answered word.
struct CardRecord
{
    std::uint32_t nWord;
    // With nWord these make eight 32-bit fields, 32 bytes, so the doubles follow without a gap.
    // nPad fills the last place, so that no unset padding bytes get into the file and its
    // checksum.
    std::int32_t nReps, nLapses, nState, nElapsedDays, nScheduledDays, nMisses, nPad;
    double dStability, dDifficulty;
    std::int64_t nLastReview, nLastDay, nDueDay, nFirstReview, nFirstDay;
};

// The sentences one answered word was asked with: so many of these, then
// a key and a time for each.
struct AskedRecord
{
    std::uint32_t nWord, nKeys;
};

} // namespace

// Each checksum seeds the next, so one number stands for all four. The starts are needed beside
// the text: the words "ab", "c" and "a", "bc" run together to the same "abc". The classes count
// because the day tallies are kept by them.
std::uint64_t Schedule::WordsChecksum() const
{
    std::uint64_t n = Hash(m_strWordText);
    n = ReviewChecksum(BytesOf(m_vecWordStart), n);
    n = ReviewChecksum(BytesOf(m_vecWordEntry), n);
    return ReviewChecksum(BytesOf(m_vecWordClass), n);
}

namespace {

// Cards computed with other weights or another retention would differ from a replay's, so a change
// in a single bit of either makes the snapshot unusable.
std::uint64_t SchedulerChecksum(const Fsrs& fsrs)
{
    const FsrsParameters& w = fsrs.Parameters();
    const double dRetention = fsrs.Retention();
    std::uint64_t n = ReviewChecksum({reinterpret_cast<const char*>(w.data()), sizeof(double) * w.size()});
    return ReviewChecksum({reinterpret_cast<const char*>(&dRetention), sizeof dRetention}, n);
}

} // namespace

std::optional<std::string> Schedule::Snapshot(std::string_view key) const
{
    if (m_covered.end.nBytes == 0)
        return std::nullopt;
    // Restore computes the mark again over the same nBytes of the log and compares, so lines added
    // after them do no harm, while a log that no longer has them is noticed.
    const std::optional<ReviewLogMark> mark = MarkReviewLog(m_covered.path, m_covered.end.nBytes);
    if (!mark)
        return std::nullopt;
    Writer out;
    out.Bytes().append(kMagic, sizeof kMagic);
    out.Put(kByteOrder);
    // Fills the four-byte order mark up to eight bytes. Restore reads it and ignores its value.
    out.Put<std::uint32_t>(0);
    out.Put<std::uint64_t>(Hash(key));
    out.Put<std::uint64_t>(SchedulerChecksum(m_fsrs));
    out.Put<std::uint64_t>(WordsChecksum());
    out.Put<std::uint64_t>(size());
    out.Put<std::uint64_t>(m_covered.end.nBytes);
    out.Put<std::uint64_t>(m_covered.end.nLines);
    out.Put(mark->nHead);
    out.Put(mark->nTail);
    out.PutTime(m_latest);
    out.PutTime(m_covered.earliestLeftOut);
    std::uint64_t nCards = 0;
    // Counted ahead since the number stands before the records. The condition must stay the exact
    // opposite of the one that skips entries in the loop below, or Restore would read the
    // following section from the wrong place.
    for (std::size_t i = 0; i < size(); ++i)
        nCards += m_vecWordEntry[i] == i && m_vecCards[i].nReps > 0;
    out.Put(nCards);
    for (std::size_t i = 0; i < size(); ++i) {
        const FsrsCard& card = m_vecCards[i];
        if (m_vecWordEntry[i] != i || card.nReps == 0)
            continue;
        // Filled by position, in the order of CardRecord's members: two neighbours of the same
        // type swapped would still compile.
        const CardRecord record{static_cast<std::uint32_t>(i),
                                card.nReps,
                                card.nLapses,
                                static_cast<std::int32_t>(card.state),
                                card.nElapsedDays,
                                card.nScheduledDays,
                                m_vecMisses[i],
                                0,
                                card.dStability,
                                card.dDifficulty,
                                card.lastReview ? card.lastReview->time_since_epoch().count() : 0,
                                card.nLastDay,
                                card.nDueDay,
                                m_vecFirstReview[i] ? m_vecFirstReview[i]->time_since_epoch().count() : 0,
                                m_vecFirstDay[i]};
        out.Put(record);
    }
    std::uint64_t nAsked = 0;
    for (std::size_t i = 0; i < size(); ++i)
        nAsked += m_vecAskedAt[i] != 0;
    out.Put(nAsked);
    for (std::size_t i = 0; i < size(); ++i) {
        if (m_vecAskedAt[i] == 0)
            continue;
        const SentencesAsked& asked = m_vecAsked[m_vecAskedAt[i] - 1];
        // Keys fill the array from the front and 0 marks a free place, so the first 0 gives the
        // count: 1, 2^32 + 7, 0, ... makes 2, and a full array, where find returns the end, makes
        // kSentencesKept.
        const auto nKeys = static_cast<std::uint32_t>(
            std::find(asked.keys.begin(), asked.keys.end(), std::uint64_t{0}) - asked.keys.begin());
        out.Put(AskedRecord{static_cast<std::uint32_t>(i), nKeys});
        for (std::uint32_t k = 0; k < nKeys; ++k) {
            out.Put(asked.keys[k]);
            out.Put(asked.times[k]);
        }
    }
    // The days the figures can still show: none looks back further than a
    // year from today, and today is never before the latest answer's day
    // while the snapshot is taken.
    auto from = m_vecDays.begin();
    if (m_latest) {
        const long long nOldest = m_localDay(*m_latest) - kSnapshotDays;
        // With a latest answer on day 20000 the days from 19600 on are kept. The search relies on
        // m_vecDays being in ascending order, which Restore checks.
        from = std::lower_bound(m_vecDays.begin(), m_vecDays.end(), nOldest,
                                [](const DayCounts& d, long long n) { return d.nDay < n; });
    }
    out.Put<std::uint64_t>(static_cast<std::uint64_t>(m_vecDays.end() - from));
    // Built from data() and an offset because `from` may be end(), which must not be dereferenced.
    out.Bytes().append(reinterpret_cast<const char*>(m_vecDays.data() + (from - m_vecDays.begin())),
                       static_cast<std::size_t>(m_vecDays.end() - from) * sizeof(DayCounts));
    // The hash is computed before Put appends it, so it covers everything in front of it, the
    // magic included.
    out.Put<std::uint64_t>(Hash(out.Bytes()));
    return std::move(out.Bytes());
}

bool Schedule::Restore(std::string_view snapshot, std::string_view key, const std::filesystem::path& path,
                       std::optional<std::chrono::sys_seconds> readAt)
{
    // At least 24 bytes, so that taking off the checksum's eight below cannot wrap around.
    if (snapshot.size() < sizeof kMagic + sizeof(std::uint64_t)
        || snapshot.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic))
        return false;
    const std::string_view body = snapshot.substr(0, snapshot.size() - sizeof(std::uint64_t));
    std::uint64_t nChecksum = 0;
    std::memcpy(&nChecksum, snapshot.data() + body.size(), sizeof nChecksum);
    if (nChecksum != Hash(body))
        return false;

    Reader in(body.substr(sizeof kMagic));
    std::uint32_t nOrder = 0, nPad = 0;
    std::uint64_t nKey = 0, nScheduler = 0, nWords = 0, nEntries = 0, nBytes = 0, nLines = 0;
    ReviewLogMark mark;
    std::optional<std::chrono::sys_seconds> latest, earliestLeftOut;
    if (!in.Get(nOrder) || !in.Get(nPad) || !in.Get(nKey) || !in.Get(nScheduler) || !in.Get(nWords)
        || !in.Get(nEntries) || !in.Get(nBytes) || !in.Get(nLines) || !in.Get(mark.nHead)
        || !in.Get(mark.nTail) || !in.GetTime(latest) || !in.GetTime(earliestLeftOut))
        return false;
    // The checks up to the log's mark leave the schedule untouched. nBytes 0 is refused because in
    // m_covered it means that no file was replayed.
    if (nOrder != kByteOrder || nKey != Hash(key) || nScheduler != SchedulerChecksum(m_fsrs)
        || nWords != WordsChecksum() || nEntries != size() || nBytes == 0)
        return false;
    // Read at an earlier moment than the snapshot's latest answer (a clock
    // set back), or late enough for an answer it left out: only a whole
    // replay leaves out and takes in what this moment asks.
    if (readAt && latest && *readAt < *latest)
        return false;
    // Without readAt a replay takes every answer, so any answer left out rules the snapshot out
    // too.
    if (earliestLeftOut && (!readAt || *readAt >= *earliestLeftOut))
        return false;
    // A log that cannot be marked gives nullopt, which compares unequal to any mark and is refused
    // as well.
    if (MarkReviewLog(path, nBytes) != mark)
        return false;

    Clear();
    std::uint64_t nCards = 0;
    // The count is held to size() first, which keeps the product small; with the room for all
    // records checked here, the reads in the loop need no check of their own.
    if (!in.Get(nCards) || nCards > size() || in.Left() < nCards * sizeof(CardRecord))
        return false;
    bool bOk = true;
    for (std::uint64_t k = 0; k < nCards && bOk; ++k) {
        CardRecord record{};
        in.Get(record);
        const std::size_t i = record.nWord;
        // Each record must name a word's first entry, in range before it is used as an index. A
        // word given twice is refused, as its card already has reviews by then. A NaN stability
        // fails the comparison with 0, an infinite one fails isfinite.
        bOk = i < size() && m_vecWordEntry[i] == i && m_vecCards[i].nReps == 0 && record.nReps > 0
            && record.nState >= 0 && record.nState <= 3 && record.dStability > 0
            && std::isfinite(record.dStability) && std::isfinite(record.dDifficulty);
        if (!bOk)
            break;
        FsrsCard& card = m_vecCards[i];
        card.dStability = record.dStability;
        card.dDifficulty = record.dDifficulty;
        card.nElapsedDays = record.nElapsedDays;
        card.nScheduledDays = record.nScheduledDays;
        card.nReps = record.nReps;
        card.nLapses = record.nLapses;
        card.state = static_cast<FsrsState>(record.nState);
        card.lastReview = std::chrono::sys_seconds(std::chrono::seconds(record.nLastReview));
        card.nLastDay = record.nLastDay;
        card.nDueDay = record.nDueDay;
        m_vecMisses[i] = record.nMisses;
        m_vecFirstReview[i] = std::chrono::sys_seconds(std::chrono::seconds(record.nFirstReview));
        m_vecFirstDay[i] = record.nFirstDay;
    }
    std::uint64_t nAsked = 0;
    // Checks room for the record heads only, as each is followed by a varying number of keys;
    // those are checked one by one as they are read.
    bOk = bOk && in.Get(nAsked) && nAsked <= size() && in.Left() >= nAsked * sizeof(AskedRecord);
    if (bOk)
        m_vecAsked.reserve(static_cast<std::size_t>(nAsked));
    for (std::uint64_t k = 0; k < nAsked && bOk; ++k) {
        AskedRecord record{};
        bOk = in.Get(record);
        const std::size_t i = record.nWord;
        // The bounds on nKeys keep j within the fixed arrays below.
        bOk = bOk && i < size() && m_vecWordEntry[i] == i && m_vecAskedAt[i] == 0 && record.nKeys >= 1
            && record.nKeys <= kSentencesKept;
        if (!bOk)
            break;
        SentencesAsked& asked = m_vecAsked.emplace_back();
        // Keys as NoteAsked makes them, each once.
        for (std::uint32_t j = 0; j < record.nKeys && bOk; ++j) {
            std::uint64_t nKey = 0;
            // Allowed are 1 and the values whose upper half is 1, from 2^32 to 2^33 - 1. A 0 would
            // read as a free place and hide the keys after it. The search covers just the j keys
            // already stored.
            bOk = in.Get(nKey) && in.Get(asked.times[j]) && (nKey == 1 || nKey >> 32 == 1)
                && std::find(asked.keys.begin(), asked.keys.begin() + j, nKey) == asked.keys.begin() + j;
            asked.keys[j] = nKey;
        }
        // The size after adding is the place plus one: the first record gets 1, and 0 goes on
        // meaning none.
        m_vecAskedAt[i] = static_cast<std::uint32_t>(m_vecAsked.size());
    }
    std::uint64_t nDays = 0;
    // Equal, not merely enough: the days are the last section and have to use up the body exactly.
    bOk = bOk && in.Get(nDays) && in.Left() == nDays * sizeof(DayCounts);
    if (bOk) {
        m_vecDays.resize(static_cast<std::size_t>(nDays));
        in.GetBytes(m_vecDays.data(), m_vecDays.size() * sizeof(DayCounts));
        // Days in order, each once.
        for (std::size_t k = 1; k < m_vecDays.size() && bOk; ++k)
            bOk = m_vecDays[k - 1].nDay < m_vecDays[k].nDay;
    }
    // Cards or sentences may be half filled in by now, so they are dropped and the caller can
    // replay the whole log from a fresh schedule.
    if (!bOk) {
        Clear();
        return false;
    }
    // Set only once everything has been accepted. The end tells where the lines still to be
    // replayed begin, and lets a later Snapshot start from this state.
    m_latest = latest;
    m_covered.path = path;
    m_covered.end = {nBytes, static_cast<std::size_t>(nLines)};
    m_covered.earliestLeftOut = earliestLeftOut;
    return true;
}
