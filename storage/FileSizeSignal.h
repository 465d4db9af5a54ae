#pragma once

// A write past the file-size limit (ulimit -f) raises SIGXFSZ, whose default
// action ends the process: the review log's append, a copy, a base or the
// settings would end the program without a word, and the counts of the game
// with it. Called once at start-up, before any thread starts, by the program
// and the tools: from then on such a write fails with EFBIG, and each caller
// handles it as the failure it is. The signal is caught by a handler that
// does nothing rather than ignored, so that programs this one starts get the
// default action again. A handler or an ignore set up before stays as it is.
// Nothing happens on Windows, which has no such signal.
void IgnoreFileSizeSignal();
