// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "command_line.h"

// Runs one subcommand against the device on the invocation's port and
// returns the exit code (exit_codes.h).
int runSubcommand(const Invocation &invocation);
