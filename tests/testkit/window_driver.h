// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "modal_catcher.h"
#include "pelo.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class SimDevice;
class QWidget;

// The window-level fixture: a simulated device on a fixed path, offered in the
// port list, and a fresh main window per test with every dialog caught.
class WindowDriver
{
public:
    WindowDriver();
    ~WindowDriver();

    // Starts the device (once) and lists its path after the system's ports.
    bool startDevice();
    SimDevice &device() { return *m_sim; }
    QString devicePath() const;

    // A new main window, shown, replacing the previous one.
    Pelo &newWindow(const SessionOptions &options = {});
    Pelo &window() { return *m_window; }
    ModalCatcher &dialogs() { return *m_dialogs; }

    // Picks the entry as the user would; the slot runs before this returns.
    void choosePort(const QString &name);
    void choosePlaceholder();

    template <typename T>
    T *widget(const char *name) const;

    // The text as the window shows it in the current language.
    static QString shown(const char *context, const char *source);

private:
    std::unique_ptr<SimDevice> m_sim;
    QTemporaryDir m_dir;
    std::unique_ptr<Pelo> m_window;
    std::unique_ptr<ModalCatcher> m_dialogs;
};

template <typename T>
T *WindowDriver::widget(const char *name) const
{
    return m_window->findChild<T *>(QLatin1String(name));
}
