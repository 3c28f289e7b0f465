// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "command.h"

#include <initializer_list>

// The command codes a simulated fault applies to.
class CommandSet
{
public:
    CommandSet() = default; // no command
    CommandSet(std::initializer_list<Command> codes)
    {
        for (Command code : codes)
            m_bits |= bit(code);
    }

    static CommandSet all()
    {
        CommandSet set;
        for (const CommandInfo &command : Commands)
            set.m_bits |= bit(command.code);
        return set;
    }

    bool contains(Command code) const { return (m_bits & bit(code)) != 0; }
    bool isEmpty() const { return m_bits == 0; }

private:
    static unsigned bit(Command code) { return 1u << unsigned(code); }

    unsigned m_bits = 0;
};
