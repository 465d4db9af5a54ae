#include "MessageBoxes.h"

#include <QLabel>
#include <QMessageBox>

#include <memory>

namespace {

// The box's picture, named for screen readers: a box without one (NoIcon)
// still holds an empty label, which is taken out of the box and kept until
// the box goes, as the box still refers to it.
std::unique_ptr<QLabel> NameIcon(QMessageBox& box, const QString& strName)
{
    auto* pIcon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    if (!pIcon)
        return nullptr;
    if (!strName.isEmpty()) {
        pIcon->setAccessibleName(strName);
        return nullptr;
    }
    pIcon->hide();
    pIcon->setParent(nullptr);
    return std::unique_ptr<QLabel>(pIcon);
}

// The texts hold entry words and file names, shown exactly as they stand: a
// box left to guess would show "<b>ば</b>" as a bold ば.
class QtMessageBoxes final : public IMessageBoxes
{
public:
    void AppMessage(QWidget* owner, const QString& text) override
    {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Zettelkram"), text, QMessageBox::Ok, owner);
        box.setTextFormat(Qt::PlainText);
        NameIcon(box, QStringLiteral("Warning"));
        box.exec();
    }

    void Message(QWidget* owner, const QString& text, const QString& caption) override
    {
        std::unique_ptr<QLabel> pNoIcon;
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
        box.setTextFormat(Qt::PlainText);
        pNoIcon = NameIcon(box, QString());
        box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
        box.exec();
    }

    bool AskYesNo(QWidget* owner, const QString& text, const QString& caption) override
    {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
        box.setTextFormat(Qt::PlainText);
        box.setDefaultButton(QMessageBox::Yes);
        NameIcon(box, QStringLiteral("Question"));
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
