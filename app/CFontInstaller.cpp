#include "CFontInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>

QString CFontInstaller::PathIn(const QString& strFolder)
{
    if (strFolder.endsWith(QLatin1Char('/')) || strFolder.endsWith(QLatin1Char('\\')))
        return strFolder + FileName();
    return strFolder + QLatin1Char('/') + FileName();
}

QString CFontInstaller::MessageFor(Result result)
{
    switch (result) {
    case Result::CopyFailed:
        return QStringLiteral("Fall! I don't installling the azuki font\nMaybe you can't see words");
    case Result::RegisterFailed:
        return QStringLiteral("Fall! I don't installling the azuki font");
    case Result::Registered:
        break;
    }
    return {};
}

CFontInstaller::Result CFontInstaller::Install(const QString& strSource, const QString& strTarget)
{
    // Every installation starts without a registration: a failed one leaves
    // none behind from an earlier one.
    if (m_nFontId >= 0)
        QFontDatabase::removeApplicationFont(m_nFontId);
    m_nFontId = -1;
    if (!QFileInfo::exists(strTarget)) {
        // The user's font folder may not exist yet. QFile::copy writes a
        // temporary file and renames it, so no half copy is ever left behind.
        QDir().mkpath(QFileInfo(strTarget).absolutePath());
        if (!QFile::copy(strSource, strTarget))
            return Result::CopyFailed;
    }
    // Listing the families fills Qt's font database, as the first text drawn
    // would anyway.
    m_bSystemHasFace = QFontDatabase::families().contains(Family());
    // Where the font configuration lists the face already (it reads the
    // user's font folder, where the copy is), a registration of our own adds
    // nothing the learner sees: it would only make Qt drop and rebuild its
    // font database, here and again when Remove drops it after the windows
    // have loaded their fonts.
    if (m_bSystemHasFace)
        return Result::Registered;
    m_nFontId = QFontDatabase::addApplicationFont(strTarget);
    return m_nFontId < 0 ? Result::RegisterFailed : Result::Registered;
}

void CFontInstaller::Remove()
{
    if (m_nFontId < 0 || !m_bSystemHasFace)
        return;
    QFontDatabase::removeApplicationFont(m_nFontId);
    m_nFontId = -1;
}
