// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "can_config.h"
#include "route_table.h"

#include <QObject>

#include <array>

class QCheckBox;
class QWidget;

// The twelve check boxes of the Router page, kept in step with the four route
// bytes of the record.
class RoutePage : public QObject
{
    Q_OBJECT

public:
    // Finds the boxes checkBox_CH<group><target> (1-based) under the page.
    RoutePage(QWidget *page, CanConfig &cfg);

    // A device answered: whether its model loads the routes.
    void setProductType(quint32 productType);
    // A configuration arrived: for a model with routes, the boxes show the
    // record's bytes, and from then on every change of a box rewrites them.
    // The record is not touched while the boxes are being set.
    void load();
    // Rewrites the four route bytes from all twelve boxes.
    void boxChanged();

    QCheckBox *box(int index) const { return m_boxes[index]; }

private:
    std::array<QCheckBox *, RouteBoxCount> m_boxes{};
    std::array<QMetaObject::Connection, RouteBoxCount> m_connections;
    CanConfig &m_cfg;
    bool m_routes = false;
};
