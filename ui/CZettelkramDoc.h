#pragma once

#include "grammar/ConfusableGroups.h"
#include "grammar/GrammarStore.h"
#include "grammar/Meanings.h"

#include <QObject>
#include <QString>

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

    // The grammar file read and written, absolute; the document commands of
    // the File menu never change it.
    const QString& GrammarFile() const { return m_strGrammarFile; }
    void SetGrammarFile(const QString& strPath);

    // Reloads the store from the grammar file. On failure the store stays as
    // it was, a box names the file in full and false is returned; on success
    // GrammarLoaded is emitted.
    bool LoadGrammarFile();

    // Writes the store to the grammar file; false when the file does not hold
    // it now.
    bool SaveGrammarFile();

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

private:
    GrammarStore m_vecGrammar;
    ConfusableGroups m_confusable;
    Meanings m_meanings;
    QString m_strGrammarFile = QStringLiteral("JLPTGrammar.dat");
    QString m_strPathName;
};
