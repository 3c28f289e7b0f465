// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QItemDelegate>

// Cell editors of the filter tables: a channel choice in column 0, a hex
// identifier in columns 1 and 2, nothing for the "ID Count" column.
class Delegate : public QItemDelegate
{
    Q_OBJECT

public:
    // The channel choice offers the channels the model of `productType` serves.
    explicit Delegate(quint32 productType, QObject *parent = nullptr);

    void setProductType(quint32 productType);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    bool m_channels34 = false;
};
