#include "CHelpDlg.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// The pages are built into this static library, whose resource object the
// linker would drop unasked. Q_INIT_RESOURCE is called outside any namespace.
static void RegisterHelpPages()
{
    Q_INIT_RESOURCE(help);
}

CHelpDlg::CHelpDlg(QWidget* parent) : QDialog(parent)
{
    RegisterHelpPages();
    setWindowTitle(QStringLiteral("Zettelkram Help"));
    setObjectName(QStringLiteral("Help"));
    setModal(false);
    auto* pLayout = new QVBoxLayout(this);
    m_pBrowser = new QTextBrowser(this);
    m_pBrowser->setObjectName(QStringLiteral("HelpPage"));
    m_pBrowser->setAccessibleName(QStringLiteral("Help page"));
    m_pBrowser->setSearchPaths({QStringLiteral(":/help")});
    m_pBrowser->setOpenExternalLinks(false);
    // Links and text are reached by keyboard as well as by the mouse.
    m_pBrowser->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    connect(m_pBrowser, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(QStringLiteral("Zettelkram Help: ") + m_pBrowser->documentTitle()); });
    pLayout->addWidget(m_pBrowser);
    resize(640, 560);
}

void CHelpDlg::ShowPage(const QString& strPage)
{
    m_pBrowser->setSource(QUrl(QStringLiteral("qrc:/help/") + strPage));
    show();
    raise();
    activateWindow();
    m_pBrowser->setFocus();
}
