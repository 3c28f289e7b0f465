// SPDX-License-Identifier: Apache-2.0
#include "route_page.h"
#include "product_model.h"

#include <QCheckBox>

RoutePage::RoutePage(QWidget *page, CanConfig &cfg)
    : m_cfg(cfg)
{
    for (std::size_t i = 0; i < RouteBoxes.size(); ++i) {
        const QString name = QStringLiteral("checkBox_CH%1%2").arg(RouteBoxes[i].group + 1).arg(RouteBoxes[i].target + 1);
        m_boxes[i] = page->findChild<QCheckBox *>(name);
        Q_ASSERT(m_boxes[i]);
    }
}

void RoutePage::setProductType(quint32 productType)
{
    m_routes = loadsRoutes(productType);
}

void RoutePage::load()
{
    if (!m_routes)
        return;
    for (std::size_t i = 0; i < RouteBoxes.size(); ++i) {
        disconnect(m_connections[i]);
        m_boxes[i]->setChecked(m_cfg.route(RouteBoxes[i].group) & RouteBoxes[i].bit);
    }
    for (std::size_t i = 0; i < RouteBoxes.size(); ++i)
        m_connections[i] = connect(m_boxes[i], &QCheckBox::stateChanged, this, &RoutePage::boxChanged);
}

void RoutePage::boxChanged()
{
    for (std::size_t i = 0; i < RouteBoxes.size(); ++i) {
        const RouteBox &box = RouteBoxes[i];
        m_cfg.set_route(box.group, applyRouteBox(m_cfg.route(box.group), box, m_boxes[i]->isChecked()));
    }
}
