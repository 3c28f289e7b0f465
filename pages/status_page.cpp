// SPDX-License-Identifier: Apache-2.0
#include "status_page.h"

#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <iterator>

namespace {
constexpr int RxErrorsField = StatusFlagCount;
constexpr int TxErrorsField = StatusFlagCount + 1;
}

const std::array<const char *, StatusPage::FieldsPerChannel> StatusPage::FieldNames = [] {
    std::array<const char *, FieldsPerChannel> names{};
    std::copy(std::begin(StatusFlagNames), std::end(StatusFlagNames), names.begin());
    names[RxErrorsField] = RxErrorsName;
    names[TxErrorsField] = TxErrorsName;
    return names;
}();

StatusPage::StatusPage(QWidget *page)
{
    for (int ch = 0; ch < Channels; ++ch) {
        for (int i = 0; i < FieldsPerChannel; ++i) {
            const QString name = QStringLiteral("lineEdit_CH%1_%2").arg(ch + 1).arg(QLatin1String(FieldNames[i]));
            m_fields[ch][i] = page->findChild<QLineEdit *>(name);
            Q_ASSERT_X(m_fields[ch][i], "StatusPage", qPrintable(name));
        }
    }
}

void StatusPage::setAll(const QString &text)
{
    for (const auto &row : m_fields) {
        for (QLineEdit *field : row)
            field->setText(text);
    }
}

void StatusPage::show(const StatusRecord &record, int channels)
{
    for (int ch = 0; ch < std::min(channels, Channels); ++ch) {
        auto &row = m_fields[ch];
        if (!record.hasChannel(ch)) {
            for (QLineEdit *field : row)
                field->clear();
            continue;
        }
        const ChannelStatus status = record.channel(ch);
        for (int bit = 0; bit < StatusFlagCount; ++bit)
            row[bit]->setText((status.flags >> bit) & 1 ? QStringLiteral("1") : QStringLiteral("0"));
        row[RxErrorsField]->setText(QString::number(status.rxErrors));
        row[TxErrorsField]->setText(QString::number(status.txErrors));
    }
}
