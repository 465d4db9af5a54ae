/*
 * Turns the document's signals and the grammar upgrade's results into message boxes. Show only
 * connects, so it has to run before the load or save whose failure is to be told, and once per
 * document, as a second call would show each box twice. The other two functions ask at once and
 * return what the answer led to.
 */
#include "DocumentBoxes.h"

#include "document/CZettelkramDoc.h"
#include "ui/MessageBoxes.h"

namespace DocumentBoxes {

namespace {

void Tell(const QString& strText)
{
    MessageBoxes().AppMessage(nullptr, strText);
}

} // namespace

void Show(CZettelkramDoc& doc)
{
    QObject::connect(&doc, &CZettelkramDoc::LoadFailed, &doc, &Tell);
    QObject::connect(&doc, &CZettelkramDoc::LoadNotice, &doc, &Tell);
    QObject::connect(&doc, &CZettelkramDoc::DocumentFileFailed, &doc, &Tell);
    // A failure told before for the same file comes without a message.
    QObject::connect(&doc, &CZettelkramDoc::SaveFailed, &doc, [](const QString&, const QString& strMessage) {
        if (!strMessage.isEmpty())
            Tell(strMessage);
    });
    QObject::connect(&doc.Study(), &CStudyRecord::LogFailed, &doc, &Tell);
    QObject::connect(&doc.Study(), &CStudyRecord::ParametersRefused, &doc, &Tell);
    QObject::connect(&doc, &CZettelkramDoc::TakeBackFileFailed, &doc, &Tell);
    QObject::connect(&doc.Backups(), &CBackups::BackupFailed, &doc, &Tell);
    QObject::connect(&doc, &CZettelkramDoc::RestoreFailed, &doc, &Tell);
}

bool MayDropUnsavedCounts(CZettelkramDoc& doc)
{
    // The save is tried first, so the question comes only when it fails. On a no the counts stay
    // in memory, and the caller has to leave the store alone.
    if (doc.SaveUnsavedCounts())
        return true;
    if (!MessageBoxes().AskYesNo(nullptr, doc.UnsavedCountsQuestion(), QStringLiteral("Zettelkram")))
        return false;
    doc.DropUnsavedCounts();
    return true;
}

CGrammarUpgrade::Outcome AskUpgrade(CGrammarUpgrade& upgrade)
{
    CGrammarUpgrade::Outcome outcome = upgrade.GetOutcome();
    if (const QString strUnread = upgrade.UnreadMessage(); !strUnread.isEmpty())
        Tell(strUnread);
    // Any other outcome is returned as it came, without a question; an answer replaces it with
    // what Decline or Accept reports.
    if (outcome == CGrammarUpgrade::Outcome::Offered) {
        if (!MessageBoxes().AskYesNo(nullptr, upgrade.Question(), QStringLiteral("Zettelkram"))) {
            outcome = upgrade.Decline();
        } else {
            outcome = upgrade.Accept();
            if (outcome == CGrammarUpgrade::Outcome::Failed)
                Tell(upgrade.FailureMessage());
        }
    }
    // The base is kept at the start-up's step or after the update.
    if (const QString strBase = upgrade.BaseFailureMessage(); !strBase.isEmpty())
        Tell(strBase);
    return outcome;
}

} // namespace DocumentBoxes
