#pragma once

#include "CDataPaths.h"
#include "grammar/GrammarMerge.h"

#include <QByteArray>
#include <QString>

// Brings a newer shipped grammar file into the learner's own copy, at
// start-up and only when the learner says yes: it works the merge out and
// offers it (Offered, with its Question()); the application asks and calls
// Accept() or Decline(). It asks nothing itself. The shipped file a copy was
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
        Offered, // the merge would change the copy: the learner is to be asked
        Upgraded,
        Failed, // said yes, but the copy could not be kept or saved: it is as it was
    };

    // The start-up step after CDataPaths::CreateLearnerCopy gave `copy`: a
    // copy just made keeps the shipped file as its base, and an existing one
    // is offered a newer shipped file (Prepare). A portable folder's file is
    // never touched. `bAskAgain` offers also a shipped file the learner said
    // no to. Outcome() tells what came of it.
    static CGrammarUpgrade AtStartUp(const CDataPaths& paths, CDataPaths::CopyResult copy,
                                     const QString& strStateFolder, bool bAskAgain);

    // Keeps the copy just made from the shipped file as its base.
    bool KeepBase() const;

    // Works out the merge when the shipped file is not the base: Offered when
    // it would change something, with the question to ask. A shipped file
    // the learner said no to gives Declined unless `bAskAgain`. Where the
    // shipped renames.tsv or history.tsv is there but cannot be read, nothing
    // is merged (NoChange) and UnreadMessage() names it.
    Outcome Prepare(bool bAskAgain);

    // The message naming the merge's companions that could not be read by
    // the last Prepare; empty when there were none.
    QString UnreadMessage() const { return m_strUnread; }

    // What came of the last step.
    Outcome GetOutcome() const { return m_outcome; }

    // The question for an offered merge (see QuestionText).
    QString Question() const;

    // Yes to the offered merge: keeps the copy as PreUpgradeCopy(), saves the
    // merged file safely and takes the shipped file as the new base. Upgraded,
    // or Failed with FailureMessage() naming the file and the cause.
    Outcome Accept();
    QString FailureMessage() const { return m_strFailure; }

    // When the shipped file could not be kept as the base (a full disk, a
    // size limit): the message naming the file, the base and the cause;
    // empty otherwise. The next start tries again.
    QString BaseFailureMessage() const { return m_strBaseFailure; }

    // No to the offered merge: the shipped file's checksum is remembered and
    // not offered again unless asked for.
    Outcome Decline();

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
    bool WriteBase(const GrammarStore& store) const;

    QString m_strGrammarFile;
    QString m_strShippedFile;
    QString m_strStateFolder;

    // The offered merge.
    Outcome m_outcome = Outcome::NothingNew;
    GrammarMergeResult m_merge;
    GrammarStore m_shipped;
    QByteArray m_learnerBytes;
    QString m_strChecksum;
    QString m_strCopy;
    bool m_bCopyInStateFolder = false;
    QString m_strFailure;
    QString m_strUnread;
    mutable QString m_strBaseFailure;
};
