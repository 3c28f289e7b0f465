#pragma once

#include <QStringList>

// Names of the serial ports present, in the order the system lists them,
// followed by the extra names given (e.g. the path of a simulated device).
// Names are kept whole: a cut name such as "ttyUS" would not open.
QStringList list_ports(const QStringList &extra = {});
