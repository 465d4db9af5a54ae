#pragma once

#include <functional>
#include <vector>

// Windows kept across benchmarks must go while the application object still
// exists: main() runs these after the benchmarks, before the application ends.
inline std::vector<std::function<void()>>& ReleasesBeforeApplicationEnds()
{
    static std::vector<std::function<void()>> releases;
    return releases;
}
