// SPDX-License-Identifier: Apache-2.0
#include "step_shrinker.h"

#include <QElapsedTimer>

#include <algorithm>

UseSteps shrinkSteps(const UseSteps &failing, const std::function<bool(const UseSteps &)> &fails, qint64 budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    UseSteps best = failing;
    qsizetype chunks = 2;
    while (best.size() > 1 && clock.elapsed() < budgetMs) {
        const qsizetype chunk = std::max<qsizetype>(1, best.size() / chunks);
        bool removed = false;
        // From the end, so that the chunks before a removed one keep their places.
        for (qsizetype start = (best.size() - 1) / chunk * chunk; start >= 0 && clock.elapsed() < budgetMs;
             start -= chunk) {
            UseSteps candidate = best;
            candidate.remove(start, std::min(chunk, candidate.size() - start));
            if (!candidate.isEmpty() && fails(candidate)) {
                best = candidate;
                removed = true;
            }
        }
        if (removed)
            chunks = std::max<qsizetype>(2, chunks - 1);
        else if (chunk == 1)
            break;
        else
            chunks = std::min(chunks * 2, best.size());
    }
    return best;
}
