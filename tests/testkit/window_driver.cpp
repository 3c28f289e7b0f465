// SPDX-License-Identifier: Apache-2.0
#include "window_driver.h"
#include "pelo.h"
#include "port_list.h"
#include "sim_device.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTest>

WindowDriver::WindowDriver()
    : m_sim(std::make_unique<SimDevice>())
{
}

WindowDriver::~WindowDriver()
{
    m_window.reset();
    m_sim->stop();
}

bool WindowDriver::startDevice()
{
    if (m_sim->isRunning())
        return true;
    if (!m_sim->start(devicePath()))
        return false;
    add_port_names({devicePath()});
    return true;
}

QString WindowDriver::devicePath() const
{
    return m_dir.filePath(QStringLiteral("zelvan-device"));
}

Pelo &WindowDriver::newWindow(const SessionOptions &options)
{
    m_window.reset();
    m_dialogs = std::make_unique<ModalCatcher>();
    m_window = std::make_unique<Pelo>(options);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("the main window was not exposed");
    QCoreApplication::sendPostedEvents();   // the language change of construction
    return *m_window;
}

void WindowDriver::choosePort(const QString &name)
{
    auto *combo = widget<QComboBox>("comboBox_port");
    const int index = combo->findText(name);
    QVERIFY2(index > 0, qPrintable(name));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void WindowDriver::choosePlaceholder()
{
    auto *combo = widget<QComboBox>("comboBox_port");
    combo->setCurrentIndex(0);
    emit combo->activated(0);
}

QString WindowDriver::shown(const char *context, const char *source)
{
    return QCoreApplication::translate(context, source);
}
