#pragma once

#include <QStringList>

// Names of the serial ports present, in the order the system lists them,
// followed by the names given to add_port_names (e.g. the path of a simulated
// device, which the system never lists). Names are kept whole: a cut name
// such as "ttyUS" would not open.
QStringList list_ports();

// Names to list after the enumerated ports from now on.
void add_port_names(const QStringList &names);
