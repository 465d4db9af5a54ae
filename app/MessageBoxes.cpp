/*
 * Callers reach message boxes through one replaceable pointer, which starts at the Qt
 * implementation.
 */
#include "MessageBoxes.h"

#include <QMessageBox>

namespace {

class QtMessageBoxes final : public IMessageBoxes
{
public:
    void AppMessage(QWidget* owner, const QString& text) override
    {
        QMessageBox::warning(owner, QStringLiteral("Zettelkram"), text, QMessageBox::Ok);
    }

    void Message(QWidget* owner, const QString& text, const QString& caption) override
    {
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
        // With an owner only its window chain is blocked; without one, the whole application.
        box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
        box.exec();
    }

    bool AskYesNo(QWidget* owner, const QString& text, const QString& caption) override
    {
        return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Yes)
            == QMessageBox::Yes;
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
    // Null brings the Qt boxes back, so MessageBoxes() can dereference without a check; a
    // replacement isn't owned and must outlive its use.
    g_boxes = boxes ? boxes : &g_qtBoxes;
}
