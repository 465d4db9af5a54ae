#include "MessageBoxes.h"

#include <QMessageBox>

namespace {

// The texts hold entry words and file names, shown exactly as they stand: a
// box left to guess would show "<b>ば</b>" as a bold ば.
class QtMessageBoxes final : public IMessageBoxes
{
public:
    void AppMessage(QWidget* owner, const QString& text) override
    {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Zettelkram"), text, QMessageBox::Ok, owner);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    void Message(QWidget* owner, const QString& text, const QString& caption) override
    {
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
        box.exec();
    }

    bool AskYesNo(QWidget* owner, const QString& text, const QString& caption) override
    {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    }
};

QtMessageBoxes g_qtBoxes;
IMessageBoxes* g_boxes = &g_qtBoxes;

} // namespace

IMessageBoxes& MessageBoxes()
{
    return *g_boxes;
}

void SetMessageBoxes(IMessageBoxes* boxes)
{
    g_boxes = boxes ? boxes : &g_qtBoxes;
}
