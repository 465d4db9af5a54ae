#pragma once

#include <QString>

class QWidget;

// Every message box of the program goes through here, so that tests can
// answer them without a modal loop.
class IMessageBoxes
{
public:
    virtual ~IMessageBoxes() = default;

    // The application's own box: warning icon, caption "Zettelkram", OK.
    // `owner` may be null (then the active window owns it).
    virtual void AppMessage(QWidget* owner, const QString& text) = 0;

    // A window's own box with its own caption and an OK button.
    virtual void Message(QWidget* owner, const QString& text, const QString& caption) = 0;

    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(QWidget* owner, const QString& text, const QString& caption) = 0;
};

// The boxes in use: real QMessageBox dialogs unless a test installed others.
IMessageBoxes& MessageBoxes();

// Installs `boxes` (not owned) for the rest of the run; null restores the real
// dialogs.
void SetMessageBoxes(IMessageBoxes* boxes);
