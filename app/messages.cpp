// SPDX-License-Identifier: Apache-2.0
#include "messages.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {
void show(QMessageBox::Icon icon, QWidget *parent, const QString &text)
{
    QMessageBox box(icon, QCoreApplication::translate("Pelo", "Zelvan"), text, QMessageBox::Ok, parent);
    box.exec();
}
}

namespace Messages {
void information(QWidget *parent, const QString &text) { show(QMessageBox::Information, parent, text); }
void warning(QWidget *parent, const QString &text) { show(QMessageBox::Warning, parent, text); }
void critical(QWidget *parent, const QString &text) { show(QMessageBox::Critical, parent, text); }
}
