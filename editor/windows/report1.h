// The report form: never shown by the editor's commands, it holds the table
// of the devices of the last export, from which the build result reader
// names the device image files, and shows that table as text.
#pragma once

#include <QDialog>

#include <string>
#include <string_view>

#include "model/devicetable.h"

class QPlainTextEdit;
class QPushButton;
class TAlgoBlock;

class TReportForm : public QDialog {
    Q_OBJECT
  public:
    explicit TReportForm(QWidget* parent = nullptr);
    ~TReportForm() override;

    // Heading and rule in the memo; the device table emptied.
    void StartReport();
    // The device's memo line and table row under number.
    void AddDevice(const TAlgoBlock& device, int32_t number);
    void SetProjectFileName(std::string_view name) { FDevices.SetProjectFileName(name); }
    const std::string& GetProjectFileName() const { return FDevices.GetProjectFileName(); }
    std::string DeviceImageFileName(int32_t number) const {
        return FDevices.DeviceImageFileName(number);
    }
    const TDeviceTable& GetDevices() const { return FDevices; }
    // The table an export fills; ShowNewLines then brings the memo up to it.
    TDeviceTable& Devices() { return FDevices; }
    // Appends the table's lines the memo does not show yet.
    void ShowNewLines();
    void OKButtonClick() { close(); }

    QPlainTextEdit* Memo1;
    QPushButton* OKButton;

  private:
    TDeviceTable FDevices;
    size_t FShownLines = 0;
};

extern TReportForm* ReportForm;
