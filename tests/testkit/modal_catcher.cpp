// SPDX-License-Identifier: Apache-2.0
#include "modal_catcher.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>

// Polls on a repeating timer, which keeps firing inside a modal's nested event loop, records
// whichever modal widget is active, then dismisses it so the blocked caller can continue.
ModalCatcher::ModalCatcher(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalCatcher::poll);
    m_timer.start();
}

// Gives one entry per recorded sighting, in order; modals other than QMessageBox contribute an
// empty string.
QStringList ModalCatcher::texts() const
{
    QStringList texts;
    for (const Seen &s : m_seen)
        texts << s.text;
    return texts;
}

void ModalCatcher::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    Seen seen;
    seen.className = QString::fromLatin1(modal->metaObject()->className());
    seen.title = modal->windowTitle();
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        seen.text = box->text();
        seen.icon = box->icon();
    }
    m_seen << seen;
    // Returning true skips the default dismissal, so a modal left open is recorded again next
    // tick.
    if (m_handler && m_handler(modal))
        return;
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}
