// SPDX-License-Identifier: Apache-2.0
#include "progress_line.h"

#include <cstdio>

namespace {
// Carriage return, then erase to the end of the line.
constexpr char RestartLine[] = "\r\033[K";
}

void ProgressLine::show(const QString &text)
{
    if (!m_enabled)
        return;
    std::fprintf(stderr, "%s%s", RestartLine, qPrintable(text));
    std::fflush(stderr);
    m_shown = true;
}

void ProgressLine::clear()
{
    if (!m_shown)
        return;
    std::fputs(RestartLine, stderr);
    std::fflush(stderr);
    m_shown = false;
}
