/*
 * Builds a fixed-size modal box whose controls are placed one by one from rectangles in dialog
 * units, which the dialog's own font turns into pixels. The constructor does all the building;
 * afterwards only the OK button and the two links react. A click on a link reads its address from
 * the settings store again and passes it through OpenAddress, which lets only web addresses reach
 * the browser.
 */
#include "CAboutDlg.h"

#include "document/CDataPaths.h"
#include "ui/DialogUnits.h"
#include "ui/PlainToolTip.h"
#include "document/Settings.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

// Template 100, in dialog units.
constexpr int kDialogWidth = 312;
constexpr int kDialogHeight = 274;
constexpr int kIconPixels = 32;

QString LinkText(const QString& strLead, const QString& strAddress)
{
    // The address comes from the settings store: it is shown as text, never
    // taken as markup.
    const QString strEscaped = strAddress.toHtmlEscaped();
    // One arg() call fills both markers and does not scan the inserted text again, so a "%20" in
    // the address survives. Escaping turns "a&b" into "a&amp;b" and a double quote into "&quot;",
    // which therefore cannot end the href attribute early.
    return strLead.toHtmlEscaped() + QStringLiteral("<a href=\"%1\">%1</a>").arg(strEscaped);
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("About Zettelkram"));
    setModal(true);
    // The font has to be set before the first MapDialogRect call, because that method converts
    // with font(): a control placed earlier would keep the scale of the old font.
    QFont font(QStringLiteral("MS Shell Dlg"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);

    const auto text = [this](const QString& strText, int x, int y, int cx, int cy) {
        auto* pLabel = new QLabel(strText, this);
        pLabel->setTextFormat(Qt::PlainText);
        pLabel->setGeometry(MapDialogRect(x, y, cx, cy));
        return pLabel;
    };
    // A picture control takes the size of its picture; a missing one shows
    // nothing.
    const auto picture = [this](const QString& strResource, int x, int y) {
        auto* pLabel = new QLabel(this);
        const QPixmap pixmap(strResource);
        pLabel->setPixmap(pixmap);
        // Only the corner is converted from dialog units; the size is the picture's own in pixels,
        // so the picture is never stretched. A missing picture gives an empty size.
        pLabel->setGeometry(QRect(MapDialogRect(x, y, 0, 0).topLeft(), pixmap.size()));
        pLabel->setVisible(!pixmap.isNull());
        return pLabel;
    };

    auto* pIcon = new QLabel(this);
    const QPixmap icon(QStringLiteral(":/art/AppIcon.xpm"));
    if (!icon.isNull())
        pIcon->setPixmap(
            icon.scaled(kIconPixels, kIconPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pIcon->setGeometry(QRect(MapDialogRect(275, 8, 0, 0).topLeft(), QSize(kIconPixels, kIconPixels)));
    pIcon->setObjectName(QStringLiteral("Icon"));
    pIcon->setAccessibleName(QStringLiteral("Zettelkram icon"));

    // The box's own text, kept as the program has always shown it; the tool
    // tip tells the version built and the grammar file in use.
    text(QStringLiteral("Zettelkram, Version 2.0"), 181, 7, 84, 8);
    // Both strings go in through a single arg() call, so a "%1" inside the path is not mistaken
    // for a marker.
    setToolTip(PlainToolTip(QStringLiteral("Zettelkram %1\nGrammar file: %2")
                                .arg(QStringLiteral(ZK_VERSION),
                                     QDir::toNativeSeparators(CDataPaths::ForThisProcess().GrammarFile()))));

    m_btnOk = new QPushButton(QStringLiteral("OK"), this);
    m_btnOk->setGeometry(MapDialogRect(179, 245, 122, 19));
    m_btnOk->setDefault(true);
    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);

    QLabel* pColour = picture(QStringLiteral(":/art/AboutColour.xpm"), 7, 7);
    pColour->setObjectName(QStringLiteral("Colour"));
    pColour->setAccessibleName(QStringLiteral("A study corner by a round window on a mountain in blossom"));
    text(QStringLiteral("PS : This program for Odabel"), 183, 198, 115, 9);
    QLabel* pMono = picture(QStringLiteral(":/art/AboutMono.xpm"), 177, 39);
    pMono->setObjectName(QStringLiteral("Mono"));
    pMono->setAccessibleName(QStringLiteral("A daruma doll wishing for a pass"));

    const auto link = [this](const QString& strLead, const QString& strAddress, int y) {
        auto* pLabel = new QLabel(LinkText(strLead, strAddress), this);
        pLabel->setTextFormat(Qt::RichText);
        pLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // The label must not follow the link itself: it then emits linkActivated instead, and the
        // click goes through the check in OpenAddress.
        pLabel->setOpenExternalLinks(false);
        pLabel->setGeometry(MapDialogRect(11, y, 156, 10));
        return pLabel;
    };
    // Each link is 10 units high, so the first covers 244 to 254 and the second starts one unit
    // below it, at 255.
    m_stcLink1 = link(QStringLiteral("Blog in Korea : "), KoreanBlogAddress(), 244);
    m_stcLink2 = link(QStringLiteral("Blog in Japan : "), JapaneseBlogAddress(), 255);
    connect(m_stcLink1, &QLabel::linkActivated, this, &CAboutDlg::OnNMClickSyslink1);
    connect(m_stcLink2, &QLabel::linkActivated, this, &CAboutDlg::OnNMClickSyslink2);

    setFixedSize(MapDialogRect(0, 0, kDialogWidth, kDialogHeight).size());
    // The link labels take keyboard focus too; OK gets it first.
    m_btnOk->setFocus();
}

QString CAboutDlg::KoreanBlogAddress()
{
    return Settings::Get(Settings::kBlogKorea);
}

QString CAboutDlg::JapaneseBlogAddress()
{
    return Settings::Get(Settings::kBlogJapan);
}

bool CAboutDlg::OpenAddress(const QString& strAddress)
{
    // Strict parsing rejects a malformed address instead of repairing it. A bare host name without
    // a scheme parses as a relative path, so its host is empty and it is refused below.
    const QUrl url(strAddress, QUrl::StrictMode);
    const QString strScheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (strScheme != QLatin1String("http") && strScheme != QLatin1String("https")))
        return false;
    // The browser's own failures are not reported.
    QDesktopServices::openUrl(url);
    return true;
}

void CAboutDlg::OnNMClickSyslink1()
{
    OpenAddress(KoreanBlogAddress());
}

void CAboutDlg::OnNMClickSyslink2()
{
    OpenAddress(JapaneseBlogAddress());
}

QRect CAboutDlg::MapDialogRect(int x, int y, int cx, int cy) const
{
    // The leading "::" selects the free function; without it the name would find this member,
    // which takes no font.
    return ::MapDialogRect(font(), x, y, cx, cy);
}
