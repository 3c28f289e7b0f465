// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

class QWidget;

// Every message box of the window: modal, titled "Zelvan", one OK button.
namespace Messages {
void information(QWidget *parent, const QString &text);
void warning(QWidget *parent, const QString &text);
void critical(QWidget *parent, const QString &text);
}
