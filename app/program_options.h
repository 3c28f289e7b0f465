// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The window program's own options: --help (-h) and --version (-v). Every
// other argument, whether or not it starts with a dash, is a port name
// offered in the port list, as before.
//
// Returns the text to print on standard output before ending the program,
// or nothing when the window is to open. `arguments` begins with the
// program's name, as QCoreApplication::arguments() does.
std::optional<QString> helpOrVersionText(const QStringList &arguments);
