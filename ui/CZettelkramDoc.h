#pragma once

#include "grammar/ConfusableGroups.h"
#include "grammar/GrammarStore.h"
#include "grammar/Meanings.h"

#include <QString>

// The document: owns the grammar store for the whole run. Its own file
// commands hold no data: opening reads nothing, saving writes an empty file.
class CZettelkramDoc
{
public:
    GrammarStore m_vecGrammar;
    // Read once at start from the files beside the grammar file: the game's
    // confusable groups and the meanings shown with the entries.
    ConfusableGroups m_confusable;
    Meanings m_meanings;

    // Path of the document file; empty for a new document.
    QString m_strPathName;

    // The framework's new-document step; the store is left alone.
    bool OnNewDocument();

    // Takes `strPath` as the document. Nothing is read from it, but it has to
    // be a file that can be opened; otherwise the cause's message is shown
    // and false returned.
    bool OnOpenDocument(const QString& strPath);

    // Writes an empty file at `strPath` in one step; on failure the cause's
    // message is shown, an old file stays whole and false is returned.
    bool OnSaveDocument(const QString& strPath);
};
