#pragma once

#include <QString>

// A tooltip that shows `strText` exactly as it stands, on one line: a plain
// tooltip would be taken for rich text when it looks like markup, and the
// tooltip's own wrapping breaks a short gloss in the middle.
inline QString PlainToolTip(const QString& strText)
{
    if (strText.isEmpty())
        return {};
    return QStringLiteral("<p style='white-space:pre'>") + strText.toHtmlEscaped() + QStringLiteral("</p>");
}
