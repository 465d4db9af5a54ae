#pragma once

#include "document/CGrammarUpgrade.h"

class CZettelkramDoc;

// The document speaks in signals and results and opens no box; these show
// its failures and ask its questions in the application's boxes, with the
// texts the document words.
namespace DocumentBoxes {

// From now on every failure and notice of `doc` and of its study record is
// shown in the application's box: a load that failed, what a load put back
// or keeps from saving, the first failed save of a file, a failed command on
// a document file, a review log that cannot be written, a daily backup that
// failed (once a run), a restore that wrote nothing.
void Show(CZettelkramDoc& doc);

// Before a reload or the end of the program: true when no counts are left
// unsaved, or one more save wrote them, or the learner said yes to giving
// them up.
bool MayDropUnsavedCounts(CZettelkramDoc& doc);

// Asks the learner about an offered upgrade and does what they answer; a
// failure is shown, and so are a merge companion that could not be read and
// a base that could not be kept. The upgrade's
// outcome is returned.
CGrammarUpgrade::Outcome AskUpgrade(CGrammarUpgrade& upgrade);

} // namespace DocumentBoxes
