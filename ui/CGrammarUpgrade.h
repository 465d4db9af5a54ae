#pragma once

#include "CDataPaths.h"
#include "grammar/GrammarMerge.h"

#include <QString>

// Brings a newer shipped grammar file into the learner's own copy, at
// start-up and only when the learner says yes. The shipped file a copy was
// made or last merged from is kept as its base (hidden beside the copy, see
// MergeBaseBeside), so that the merge tells the learner's changes from the
// shipped ones; a copy made before bases were kept has the history instead.
// Where the copy's folder takes no new files, the base and the copy kept
// before an upgrade go to the state folder.
class CGrammarUpgrade
{
public:
    CGrammarUpgrade(const QString& strGrammarFile, const QString& strShippedFile,
                    const QString& strStateFolder);

    enum class Outcome
    {
        NothingNew, // the shipped file is the base, or there is none to read
        NoChange, // the merge would change nothing, or the copy cannot be merged now
        Declined, // the learner said no, now or to this shipped file before
        Upgraded,
        Failed, // said yes, but the copy could not be kept or saved: it is as it was
    };

    // The start-up step after CDataPaths::CreateLearnerCopy gave `copy`: a
    // copy just made keeps the shipped file as its base, and an existing one
    // is offered a newer shipped file. A portable folder's file is never
    // touched. `bAskAgain` asks also about a shipped file the learner said
    // no to.
    static Outcome AtStartUp(const CDataPaths& paths, CDataPaths::CopyResult copy,
                             const QString& strStateFolder, bool bAskAgain);

    // Keeps the copy just made from the shipped file as its base.
    bool KeepBase() const;

    // Asks the learner whether to merge when the shipped file is not the
    // base and the merge would change something; on yes keeps the copy as
    // PreUpgradeCopy(), saves the merged file safely and takes the shipped
    // file as the new base. On no, remembers the shipped file's checksum and
    // does not ask about it again unless `bAskAgain`.
    Outcome Offer(bool bAskAgain) const;

    // The base in use: beside the copy, else in the state folder; empty when
    // there is none.
    QString BaseFile() const;

    // Where the copy is kept before an upgrade to `strVersion`: beside the
    // grammar file, or in the state folder where its folder takes no new
    // files.
    QString PreUpgradeCopy(const QString& strVersion) const;

    // The question, e.g. "This version brings 22 new patterns and 160
    // improved example sentences. Your counts and your own changes are kept;
    // your current file is kept as .../JLPTGrammar.dat.before-2.1.bak.
    // Update your grammar file?"
    static QString QuestionText(const MergeCounts& counts, const QString& strCopy, bool bInStateFolder);

private:
    bool FolderTakesNewFiles() const;
    bool WriteBase(const QByteArray& bytes) const;

    QString m_strGrammarFile;
    QString m_strShippedFile;
    QString m_strStateFolder;
};
