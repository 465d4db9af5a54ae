#pragma once

#include "ui/MessageBoxes.h"

#include <QStringList>

// Answers every message box at once (No to questions, unless bYes says Yes)
// and keeps its text.
class RecordingBoxes final : public IMessageBoxes
{
public:
    void AppMessage(QWidget*, const QString& text) override { texts << text; }
    void Message(QWidget*, const QString& text, const QString&) override { texts << text; }
    bool AskYesNo(QWidget*, const QString& text, const QString&) override
    {
        texts << text;
        return bYes;
    }

    QStringList texts;
    bool bYes = false;
};
