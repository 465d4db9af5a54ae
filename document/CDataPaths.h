#pragma once

#include "grammar/CompanionNames.h"

#include <QString>
#include <QStringList>

// Where the program finds its files.
// - A portable folder keeps everything: the folder named on the command line
//   (--portable DIR), or the program's own folder when it holds a grammar
//   file and has no data folder beside it, as a portable install on Windows
//   keeps it (a build or install tree is never portable). A file that merely
//   sits in the working folder (the home, when started from a menu) does not
//   take over.
// - Otherwise read-only data (pictures, azuki.ttf, the shipped grammar file,
//   the companion files) comes from the data folder laid out beside the
//   program (<prefix>/share/zettelkram/shipped, found from the program's
//   folder).
// - The grammar file read and written is then the learner's own copy in the
//   per-user data folder, made once from the shipped file and never replaced.
class CDataPaths
{
public:
    // strPortableFolder is the folder named on the command line, or empty.
    CDataPaths(const QString& strPortableFolder, const QString& strProgramFolder,
               const QString& strUserFolder);

    // The folders of the running process.
    static CDataPaths ForThisProcess();

    // The folder named by --portable, for the rest of the run; empty for
    // none. Tests name their fixture folders this way.
    static void SetNamedPortableFolder(const QString& strFolder);

    // The per-user data folder: $XDG_DATA_HOME/zettelkram (by default
    // ~/.local/share/zettelkram), %APPDATA%\Zettelkram on Windows. Tests
    // point it at a throwaway folder so that no test reaches the learner's file.
    static QString UserFolder();
    static void SetUserFolderForTests(const QString& strFolder);

    // The per-user state folder, where a save keeps the copy of a file it
    // rewrites in place when the file's own folder takes no new files:
    // $XDG_STATE_HOME/zettelkram (by default ~/.local/state/zettelkram),
    // %LOCALAPPDATA%\Zettelkram on Windows. Tests point it elsewhere too.
    static QString StateFolder();
    static void SetStateFolderForTests(const QString& strFolder);

    // A relative XDG_DATA_HOME, XDG_STATE_HOME or XDG_CONFIG_HOME is to be
    // ignored, as the base directory rules say; Qt takes one as it stands
    // (a learner's copy in every working folder), so such a variable leaves
    // the environment before anything reads it.
    static void IgnoreRelativeBaseFolders();

    // The data folder relative to the program's folder.
    static QString DataFolderFromProgram();

    static QString GrammarFileName() { return QString::fromLatin1(CompanionNames::kGrammarFile); }

    QString DataFolder() const;

    // A portable folder is in use: its grammar file is read and written
    // there, and its own read-only files win over the data folder's.
    bool IsPortable() const { return !m_strPortableFolder.isEmpty(); }

    // The grammar file the program reads and writes, absolute.
    QString GrammarFile() const;

    // The grammar file that ships with the program, absolute; it is only ever
    // read.
    QString ShippedGrammarFile() const;

    // A read-only file: the portable folder's when it has one, else the data
    // folder's (which may be missing too).
    QString ReadOnlyFile(const QString& strName) const;

    // The folder of the game's pictures: the portable folder when it holds
    // any of them, else the data folder.
    QString PictureFolder() const;

    // The existing files of a companion of the grammar file (meanings.tsv,
    // confusable.tsv), to be read and merged in this order: the shipped one,
    // then the learner's own beside the grammar file in use when that is
    // another file, then the state folder's, where the program puts the
    // learner's lines when the grammar file's folder takes no new files.
    // Nothing copies companions: a learner's own lines stay theirs and an
    // upgrade's new shipped lines reach them.
    QStringList CompanionFiles(const QString& strName) const;

    enum class CopyResult
    {
        NotNeeded, // the grammar file in use is there already
        Created,
        NoShippedFile, // nothing to copy from; the load reports the missing file
        Failed,
    };

    // Makes the learner's copy of the shipped grammar file when the grammar
    // file in use does not exist yet (a named portable folder gets its copy
    // the same way; its folder is made when missing). The copy is
    // written as a save writes (CreateFileOnce: under the folder's lock, an
    // unnamed file or the save's fixed temporary name, which the next start
    // removes when a start was cut short) and takes its name without ever
    // replacing a file, so neither a second program started at the same
    // moment nor anything else that made the file meanwhile loses it, and no
    // half copy ever carries the real name.
    CopyResult CreateLearnerCopy() const;

    // The message for a copy that failed, naming both files in full.
    QString CopyFailedMessage() const;

    // The message for a data folder that is not there (an install cut
    // short, or a program moved without its folders), naming it in full;
    // empty when it is there.
    QString MissingDataFolderMessage() const;

private:
    QString m_strProgramFolder;
    QString m_strUserFolder;
    QString m_strPortableFolder; // empty when none is in use
};
