#pragma once

#include "CStudyRecord.h"
#include "grammar/ConfusableGroups.h"
#include "grammar/GrammarStore.h"
#include "grammar/Meanings.h"
#include "grammar/Translations.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

struct SaveRecovery;

// The document: owns the grammar store for the whole run, the grammar file it
// is read from and written to, and the companions read beside it (the game's
// confusable groups, the meanings shown with the entries). The windows show
// it. Its own file commands hold no data: opening reads nothing, saving
// writes an empty file.
class CZettelkramDoc : public QObject
{
    Q_OBJECT
public:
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

    // The grammar file read and written, absolute; the document commands of
    // the File menu never change it.
    const QString& GrammarFile() const { return m_strGrammarFile; }
    // The answers given to the grammar file in use, and their schedule.
    CStudyRecord& Study() { return m_study; }
    void SetGrammarFile(const QString& strPath);

    // Reloads the store from the grammar file. On failure the store stays as
    // it was, a box names the file in full and false is returned; on success
    // GrammarLoaded is emitted. A save of the file that was cut short is put
    // right first, and a box says what was put back. A file that is not
    // UTF-16 or holds no entry is named in a box once per run, and nothing
    // is saved to it for the rest of the run; nor to a file whose cut-short
    // save could not be put right.
    bool LoadGrammarFile();

    // Writes the store to the grammar file; false when the file does not hold
    // it now. A failure is told once per file and run, in a box naming the
    // file and the cause; the counts stay in memory for the next save to try
    // again, and SaveFailing tells the cause meanwhile.
    bool SaveGrammarFile();

    // Whether counts that a failed save left in memory (none, as a rule) may
    // go, before a reload replaces the store or the program ends: one more
    // save is tried, and when that fails too a box asks the learner.
    bool MayDropUnsavedCounts();

    // Path of the document file; empty for a new document.
    const QString& PathName() const { return m_strPathName; }

    // The framework's new-document step; the store is left alone.
    bool OnNewDocument();

    // Takes `strPath` as the document. Nothing is read from it, but it has to
    // be a file that can be opened; otherwise the cause's message is shown
    // and false returned.
    bool OnOpenDocument(const QString& strPath);

    // Writes an empty file at `strPath` in one step; on failure the cause's
    // message is shown, an old file stays whole and false is returned.
    bool OnSaveDocument(const QString& strPath);

signals:
    // The store was read anew and may hold other entries than before.
    void GrammarLoaded();

    // Saves fail for this cause (the counts stay in memory); empty once a
    // save succeeds again or the counts are given up. A successful save
    // after successful ones sends nothing.
    void SaveFailing(const QString& strCause);

private:
    GrammarStore m_vecGrammar;
    ConfusableGroups m_confusable;
    Meanings m_meanings;
    mutable std::optional<Translations> m_translations;
    std::vector<std::filesystem::path> m_vecTranslationFiles;
    QString m_strGrammarFile = QStringLiteral("JLPTGrammar.dat");
    CStudyRecord m_study{m_vecGrammar};
    QString m_strPathName;

    void TellRecovery(const SaveRecovery& recovery, const QString& strPath);
    QString NativePath() const;
    void SetUnsaved(bool bUnsaved, const QString& strCause = {});

    // For this run: files not to be written, with the cause; files whose
    // failed save or whose kind was told already.
    QMap<QString, QString> m_mapNoSave;
    QSet<QString> m_setToldSaveFailure;
    QSet<QString> m_setToldLoad;
    bool m_bUnsaved = false;
    QString m_strSaveFailure;
};
