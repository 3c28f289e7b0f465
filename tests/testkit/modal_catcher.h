// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>

class QWidget;

// Closes every modal dialog as soon as it opens and records what it showed,
// so that tests can run code that opens message boxes without a person.
class ModalCatcher : public QObject
{
public:
    struct Seen
    {
        QString className;
        QString title;
        QString text;
        int icon = 0;   // QMessageBox::Icon, 0 for other dialogs
    };

    // A handler may answer a dialog itself (e.g. pick a file) and returns true
    // when it did; otherwise the dialog is closed with Cancel/OK.
    using Handler = std::function<bool(QWidget *dialog)>;

    explicit ModalCatcher(QObject *parent = nullptr);

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QVector<Seen> &seen() const { return m_seen; }
    QStringList texts() const;
    void clear() { m_seen.clear(); }

private:
    void poll();

    QTimer m_timer;
    QVector<Seen> m_seen;
    Handler m_handler;
};
