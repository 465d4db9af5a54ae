#pragma once

#include "CBackups.h"
#include "CStudyRecord.h"
#include "grammar/CompanionNames.h"
#include "grammar/ConfusableGroups.h"
#include "grammar/GrammarStore.h"
#include "grammar/Meanings.h"
#include "grammar/Translations.h"
#include "card/PatternCard.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

struct SaveRecovery;

// The document: owns the grammar store for the whole run, the grammar file it
// is read from and written to, and the companions read beside it (the game's
// confusable groups, the meanings shown with the entries), and the level
// filter the windows follow. The windows show it. It opens no box: its
// results come back as values and signals, which the application shows. Its
// own file commands hold no data: opening reads nothing, saving writes an
// empty file.
class CZettelkramDoc : public QObject
{
    Q_OBJECT
public:
    explicit CZettelkramDoc(QObject* parent = nullptr);

    GrammarStore& Store() { return m_vecGrammar; }
    const GrammarStore& Store() const { return m_vecGrammar; }
    const ConfusableGroups& Confusable() const { return m_confusable; }
    const Meanings& GetMeanings() const { return m_meanings; }
    void SetCompanions(ConfusableGroups confusable, Meanings meanings);
    // The translations of the example sentences, read from the files named
    // (shipped first, then the learner's own) the first time they are asked
    // for: only tool tips show them, so start-up reads none.
    const Translations& GetTranslations() const;
    void SetTranslationFiles(std::vector<std::filesystem::path> vecFiles);
    void SetTranslations(Translations translations) { m_translations = std::move(translations); }

    // What the pattern window shows beside the meanings: the example
    // sentences, the readings and what sets neighbours apart, each read from
    // its files (shipped first, then the learner's own) the first time a card
    // is asked for, so that start-up reads none of them.
    struct CardFiles
    {
        std::vector<std::filesystem::path> vecSentences;
        std::vector<std::filesystem::path> vecReadings;
        std::vector<std::filesystem::path> vecNeighbours;
    };
    void SetCardFiles(CardFiles files);
    const ExampleSentences& GetSentences() const;
    // The entry's own sentence with each hard word's reading after it, as
    // "word（reading）", for tool tips; empty when it has no reading.
    std::u16string ExampleWithReadings(const GrammarRecord& record) const;
    // The card of the entry at store position nPos (the trailer record has
    // none): its word, meaning, neighbours and examples. The learner's
    // figures are the study record's to add.
    std::optional<PatternCard> CardFor(std::size_t nPos) const;

    // The grammar file read and written, absolute; the document commands of
    // the File menu never change it.
    const QString& GrammarFile() const { return m_strGrammarFile; }
    // The answers given to the grammar file in use, and their schedule.
    CStudyRecord& Study() { return m_study; }
    // The daily backups of the grammar file in use.
    CBackups& Backups() { return m_backups; }
    void SetGrammarFile(const QString& strPath);

    // The level filter the windows follow (the panel's choice) and the
    // panel's checked level button: kLevelOne "Level 1", kLevelTwo "Level 2",
    // else kLevelBoth. Both levels where no filter is known: before the panel
    // tells one, and for a window that has no document.
    static constexpr LevelFilter kNoFilterKnown = kLevelBoth;
    LevelFilter GetLevelFilter() const { return m_nLevelFilter; }
    LevelFilter LevelChecked() const { return m_nLevelChecked; }
    // LevelFilterChanged follows unless `bTell` is false (the level the panel
    // starts with, before anything is listed).
    void SetLevelFilter(LevelFilter nLevelFilter, LevelFilter nLevelChecked, bool bTell = true);

    // Reloads the store from the grammar file. On failure the store stays as
    // it was, LoadFailed names the file in full and false is returned; on
    // success GrammarLoaded is emitted. A save of the file that was cut short
    // is put right first, and LoadNotice says what was put back. A file that
    // is not UTF-16 or holds no entry is named in a LoadNotice once per run,
    // and nothing is saved to it for the rest of the run; nor to a file whose
    // cut-short save left a copy that does not match its journal. Where the
    // copy could not be written back, the copy is read, and each save tries
    // that again before it writes.
    bool LoadGrammarFile();

    // The last miss of this run whose learner picked a word: it may be taken
    // back ("My Answer Fitted Too") once, until the grammar file is read
    // again.
    struct JudgedMiss
    {
        std::size_t nPos = 0; // the entry asked
        std::u16string strWord; // its word
        std::u16string strChosen; // the word the learner picked
        std::u16string strSentence; // the sentence asked
        std::chrono::sys_seconds time{}; // when the miss was logged
    };
    void NoteMiss(JudgedMiss miss);
    const std::optional<JudgedMiss>& LastMiss() const { return m_lastMiss; }
    // Takes the last miss back: its count goes down by one and the grammar
    // file is saved at once (a failed save told as a game's is), the list
    // follows, the review log gets a line reading the miss as right, the two
    // words are put in one group in the learner's own confusable.tsv (so
    // neither is offered as the other's wrong answer again) and the pair
    // with its sentence goes into the report file. Lives, score and the high
    // score are the game's and stay. A file that cannot be written is named
    // with its cause (TakeBackFileFailed); the rest goes on. False when
    // there is no miss to take back.
    bool TakeBackLastMiss();
    // The take-back's record beside the grammar file (or in the state folder
    // when that folder takes no new files).
    static constexpr const char* kFittedAnswers = "fitted-answers.tsv";

    // Writes the store to the grammar file; false when the file does not hold
    // it now. Saved or SaveFailed tells which; the counts stay in memory for
    // the next save to try again, and SaveFailing tells the cause meanwhile.
    bool SaveGrammarFile();

    // Writes the entries of the backup `strBackup` (a grammar file of
    // Backups().List()) to the grammar file, after a backup of the file as it
    // is now, so that the restore can be undone; the review log stays as it
    // is. The file is then read again (GrammarLoaded), and counts a failed
    // save left in memory go with the old store. This is the one write of
    // the grammar file outside a game's end: it mends lost data. False, with
    // RestoreFailed, when nothing was restored.
    bool RestoreBackup(const QString& strBackup);

    // The end of a game: the counts it raised are written to the grammar file
    // and its answers put on the disk (AnswersChanged follows); then the
    // windows that show the counts are told, also when the save failed.
    bool SaveGameCounts();
    void ShowGameCounts();

    // A game left before its end (its window hidden): the counts it raised
    // are saved and shown as a game's end saves and shows them, so that what
    // the list shows is in the file. A game that raised none writes nothing.
    bool SaveLeftGameCounts();

    // Counts the grammar file does not hold (a failed save left them in
    // memory, or a game still open raised them), before a reload replaces the
    // store or the program ends: true when there are none or one more save
    // writes them. Otherwise the learner is asked UnsavedCountsQuestion() and
    // DropUnsavedCounts() gives them up.
    bool SaveUnsavedCounts();
    QString UnsavedCountsQuestion() const;
    void DropUnsavedCounts();

    // Path of the document file; empty for a new document.
    const QString& PathName() const { return m_strPathName; }

    // The framework's new-document step; the store is left alone.
    bool OnNewDocument();

    // Takes `strPath` as the document. Nothing is read from it, but it has to
    // be a file that can be opened; otherwise DocumentFileFailed tells the
    // cause and false is returned.
    bool OnOpenDocument(const QString& strPath);

    // Writes an empty file at `strPath` in one step; on failure
    // DocumentFileFailed tells the cause, an old file stays whole and false is
    // returned.
    bool OnSaveDocument(const QString& strPath);

signals:
    // The store was read anew and may hold other entries than before.
    void GrammarLoaded();

    // The grammar file could not be read: the message names it in full.
    void LoadFailed(const QString& strMessage);

    // What the learner is to know of the file just read (a cut-short save
    // put back or not, a file that is not written to): once per file and run.
    void LoadNotice(const QString& strMessage);

    // The grammar file holds the store now.
    void Saved();

    // A save did not write the grammar file, for `strCause`; `strMessage`
    // names the file and the cause the first time for this file and run, and
    // is empty after that.
    void SaveFailed(const QString& strCause, const QString& strMessage);

    // Saves fail for this cause (the counts stay in memory); empty once a
    // save succeeds again or the counts are given up. A successful save
    // after successful ones sends nothing.
    void SaveFailing(const QString& strCause);

    // A restore wrote nothing: the message names the backup or the file and
    // the cause.
    void RestoreFailed(const QString& strMessage);

    // A game changed the counts the windows show.
    void CountsChanged();

    // The miss that may be taken back changed (a new one, or none any more).
    void LastMissChanged();
    // A take-back could not write one of its files: the message names the
    // file and the cause.
    void TakeBackFileFailed(const QString& strMessage);

    // The level filter or the checked level was chosen.
    void LevelFilterChanged();

    // A command of the File menu failed on a document file: the message
    // names the file and the cause.
    void DocumentFileFailed(const QString& strMessage);

private:
    GrammarStore m_vecGrammar;
    ConfusableGroups m_confusable;
    Meanings m_meanings;
    mutable std::optional<Translations> m_translations;
    std::vector<std::filesystem::path> m_vecTranslationFiles;
    CardFiles m_cardFiles;
    std::optional<JudgedMiss> m_lastMiss;
    // Appends `text` to the file beside the grammar file, or in the state
    // folder where the folder takes no new file; the message of a failure.
    std::optional<QString> AppendBeside(const QString& strName, const QByteArray& header,
                                        const QByteArray& text, QString* pWritten) const;
    // Read together on the first card.
    struct CardCompanions
    {
        ExampleSentences sentences;
        Readings readings;
        Neighbours neighbours;
    };
    const CardCompanions& GetCardCompanions() const;
    mutable std::optional<CardCompanions> m_cardCompanions;
    QString m_strGrammarFile = QString::fromLatin1(CompanionNames::kGrammarFile);
    CStudyRecord m_study{m_vecGrammar};
    CBackups m_backups;
    QString m_strPathName;
    LevelFilter m_nLevelFilter = kNoFilterKnown;
    LevelFilter m_nLevelChecked = kNoFilterKnown;

    void TellRecovery(const SaveRecovery& recovery, const QString& strPath);
    void TellLoadOnce(const QString& strPath, const QString& strMessage);
    QString NativePath() const;
    void SetUnsaved(bool bUnsaved, const QString& strCause = {});
    // The store's counts differ from those last read or saved: only a game
    // raises counts, straight in the store.
    bool CountsDifferFromFile() const;
    void CountsAreInTheFile();

    // For this run: files not to be written, with the cause; files whose
    // failed save or whose kind was told already.
    QMap<QString, QString> m_mapNoSave;
    QSet<QString> m_setToldSaveFailure;
    QSet<QString> m_setToldLoad;
    bool m_bUnsaved = false;
    QString m_strSaveFailure;
    // A fingerprint of the counts as last read or saved (or given up).
    std::uint64_t m_nFileCounts = 0;
};
