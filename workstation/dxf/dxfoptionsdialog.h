#ifndef DXFOPTIONSDIALOG_H
#define DXFOPTIONSDIALOG_H

#include "dxfprocess.h"

#include <QDialog>

#include <memory>

namespace Ui {
class DxfOptionsDialog;
}

// The Draw page's cutting options: parts, direction, leads, tabs and
// placement. Hands back the chosen values; optionsChanged() follows every
// change while it is open.
class DxfOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DxfOptionsDialog(QWidget *parent = nullptr);
    ~DxfOptionsDialog() override;

    void setOptions(const DxfImportOptions &options);
    // The chosen options over `base` (whose other fields are kept).
    DxfImportOptions options(const DxfImportOptions &base = DxfImportOptions()) const;
    // Why the options as they stand cannot be taken (OK then stays
    // disabled); empty when they can.
    QString problem() const;

signals:
    void optionsChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateEnabled();

    std::unique_ptr<Ui::DxfOptionsDialog> ui;
};

#endif
