#pragma once

#include "grammar/GrammarStore.h"

#include <QString>

// The document: owns the grammar store for the whole run. Its own file
// commands hold no data: opening reads nothing, saving writes an empty file.
class CZettelkramDoc
{
public:
    GrammarStore m_vecGrammar;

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
