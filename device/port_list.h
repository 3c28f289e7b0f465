#pragma once

#include <QStringList>

// Names of the serial ports present, in the order the system lists them,
// followed by the names given to add_port_names (e.g. the path of a simulated
// device, which the system never lists). Names are kept whole: a cut name
// such as "ttyUS" would not open.
QStringList list_ports();

// Starts listing the ports on another thread; the next list_ports() takes
// that list instead of asking the system again. Asking the system takes tens
// of milliseconds, which a window can spend building its widgets meanwhile.
void prefetch_ports();

// Names to list after the enumerated ports from now on.
void add_port_names(const QStringList &names);
