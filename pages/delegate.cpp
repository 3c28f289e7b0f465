// SPDX-License-Identifier: Apache-2.0
#include "delegate.h"
#include "product_model.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleFactory>

namespace {
enum Column { ChannelColumn = 0, StartColumn = 1, EndColumn = 2 };

bool isIdentifierColumn(int col) { return col == StartColumn || col == EndColumn; }
}

Delegate::Delegate(quint32 productType, QObject *parent)
    : QItemDelegate(parent)
{
    setProductType(productType);
}

void Delegate::setProductType(quint32 productType)
{
    m_channels34 = connectsChannels34(productType);
}

QWidget *Delegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    if (index.column() == ChannelColumn) {
        auto *combo = new QComboBox(parent);
        // The Windows XP look where the platform has it; elsewhere the default style.
        if (QStyle *style = QStyleFactory::create(QStringLiteral("windowsxp"))) {
            style->setParent(combo);
            combo->setStyle(style);
        }
        combo->addItem(tr("CAN1"));
        combo->addItem(tr("CAN2"));
        if (m_channels34) {
            combo->addItem(tr("CAN3"));
            combo->addItem(tr("CAN4"));
        }
        return combo;
    }
    if (isIdentifierColumn(index.column())) {
        auto *edit = new QLineEdit(parent);
        edit->setMaxLength(8);
        edit->setFrame(false);
        // Hex digits only; empty text is acceptable too, because the view
        // commits only acceptable text, and an emptied cell must still reach
        // the page, which resets it to the table's limit.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[a-fA-F0-9]*$")), edit));
        return edit;
    }
    return nullptr;
}

void Delegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (index.column() == ChannelColumn) {
        auto *combo = static_cast<QComboBox *>(editor);
        combo->setCurrentIndex(std::max(0, combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive)));
    } else if (isIdentifierColumn(index.column())) {
        static_cast<QLineEdit *>(editor)->setText(text.toUpper());
    }
}

void Delegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (index.column() == ChannelColumn)
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    else if (isIdentifierColumn(index.column()))
        model->setData(index, static_cast<QLineEdit *>(editor)->text().toUpper(), Qt::EditRole);
}

void Delegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
