#pragma once

#include "bit_rate_row.h"
#include "device_session.h"
#include "filter_document.h"
#include "ui_pelo.h"

#include <QMainWindow>
#include <QTranslator>

#include <array>
#include <memory>

class FilterPage;
class StatusPage;
class Delegate;
class QTimer;

// The main window: owns the form, the device session with its records, the
// refresh timer and the translator, and answers every user action.
class Pelo : public QMainWindow
{
    Q_OBJECT

public:
    explicit Pelo(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~Pelo() override;

    DeviceSession &device() { return session; }
    FilterDocument &filterDocument() { return filters; }
    QTimer *refreshTimer() const { return timer; }

public slots:
    void connect_port();
    void refresh_state();
    void autofresh_state();
    void stopfresh_state();
    bool has_readed();
    bool receive();
    void change_ch1bps();
    void change_ch2bps();
    void change_ch3bps();
    void change_ch4bps();
    void input_ch1bps();
    void input_ch2bps();
    void input_ch3bps();
    void input_ch4bps();
    void upload_CANcfg();
    void donwload_CANcfg();
    void change_routetable();
    void change_filtertable();
    void add_tableItem();
    void del_tableItem();
    void change_filterItem(int row, int col);

private slots:
    void import_cfg();
    void export_cfg();
    void about();
    void re_default();
    void lang_en();
    void lang_cn();

protected:
    void changeEvent(QEvent *event) override;

private:
    void reset_ui();
    void show_sysinfo();
    bool do_upload();
    bool do_download();
    void pack_filters();
    void rebuild_filter_tables();
    void fill_routetable();
    void load_CANcfg();
    void rewire_bps_combos();
    void setup_actions();
    void switch_language(const QString &catalog, bool english, bool resetWindow);
    void show_identity();
    void show_status();
    void changeBitRate(int channel);
    void inputBitRate(int channel);
    void connectBitRateEdit(int channel);
    void setChannel34Enabled(bool enabled);
    void setRefreshButtonsEnabled(bool enabled);
    void setTransferControlsEnabled(bool enabled);
    QString stepText(const TransferStep &step) const;
    QString failureText(const TransferStep &step) const;
    TransferResult runTransfer(const std::function<TransferResult(const DeviceSession::Progress &)> &transfer);

    QTimer *timer = nullptr;
    Ui::PeloClass ui;
    QTranslator translator;
    DeviceSession session;
    FilterDocument filters;

    std::array<BitRateRow, 4> bpsRows;
    std::array<QMetaObject::Connection, 4> bpsComboConnections;
    std::array<QMetaObject::Connection, 4> bpsEditConnections;
    std::unique_ptr<FilterPage> filterPage;
    std::unique_ptr<StatusPage> statusPage;
    std::array<Delegate *, 4> delegates{};
    // Retranslating the form resets the bit-rate rows; that must not reach the record.
    bool retranslating = false;
};
