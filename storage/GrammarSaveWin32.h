#pragma once

// A seam in the Windows save for tests; the program never uses it.

#ifdef _WIN32

#include <functional>

// The call that puts the temporary file in place of an existing target:
// ReplaceFileW(target, replacement, no backup, no flags). On failure it returns
// false with the cause in GetLastError(), as ReplaceFileW does.
using ReplaceFileCall = std::function<bool(const wchar_t* target, const wchar_t* replacement)>;

// Makes later saves use `call` and returns the call they used before; an empty
// call brings back ReplaceFileW itself.
ReplaceFileCall SetReplaceFileCall(ReplaceFileCall call);

#endif
