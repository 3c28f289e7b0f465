// SPDX-License-Identifier: Apache-2.0
#include "busy_indicator.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QStatusBar>

BusyIndicator::BusyIndicator(QStatusBar *statusBar)
    : m_statusBar(statusBar)
    , m_label(new QLabel(statusBar))
    , m_bar(new QProgressBar(statusBar))
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_bar->setMaximumWidth(120);
    m_bar->setTextVisible(false);
    m_statusBar->clearMessage();   // a status tip would hide the indicator
    m_statusBar->addWidget(m_label, 1);
    m_statusBar->addWidget(m_bar);
    // Lay out now: no event will do it while the routine blocks.
    if (QLayout *layout = m_statusBar->layout())
        layout->activate();
}

BusyIndicator::~BusyIndicator()
{
    m_statusBar->removeWidget(m_label);
    m_statusBar->removeWidget(m_bar);
    delete m_label;
    delete m_bar;
    QGuiApplication::restoreOverrideCursor();
}

void BusyIndicator::step(const QString &text, int index, int total)
{
    m_label->setText(text);
    m_bar->setRange(0, total);
    m_bar->setValue(index);
    m_label->repaint();
    m_bar->repaint();
}
