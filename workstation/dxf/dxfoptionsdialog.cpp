/*
 * Shows the cutting options in a form and turns the form back into a DxfImportOptions. Every
 * change of an option widget runs through one handler, which first refreshes the dialog's own
 * state and then emits optionsChanged(). problem() judges the tab fields, and updateEnabled()
 * shows its answer and blocks OK while there is one. setOptions() fills the widgets, and options()
 * reads them without changing anything.
 */
#include "dxfoptionsdialog.h"

#include "ui_dxfoptionsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

DxfOptionsDialog::DxfOptionsDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::DxfOptionsDialog>())
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The refresh comes before the signal, so that listeners find the message and the OK button
    // already matching the new values.
    const auto changed = [this]() {
        updateEnabled();
        emit optionsChanged();
    };
    connect(ui->cbParts, &QCheckBox::toggled, this, changed);
    connect(ui->cbLeadArc, &QCheckBox::toggled, this, changed);
    connect(ui->cbDirection, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(ui->cbPlacement, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(ui->sbTabs, QOverload<int>::of(&QSpinBox::valueChanged), this, changed);
    for (QDoubleSpinBox *box : {ui->sbKerf, ui->sbLeadIn, ui->sbLeadOut, ui->sbTabWidth, ui->sbOffsetX, ui->sbOffsetY})
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, changed);
    // Nothing was connected while setupUi() set the initial values, so the first refresh is made
    // by hand.
    updateEnabled();
}

// Defined here, where Ui::DxfOptionsDialog is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
DxfOptionsDialog::~DxfOptionsDialog() = default;

// Widgets whose value changes emit as they are set, so optionsChanged() can fire several times
// during one call. The combo box indexes are the enum values, so the order of the items in the
// form must follow the enums.
void DxfOptionsDialog::setOptions(const DxfImportOptions &o)
{
    ui->cbParts->setChecked(o.parts);
    ui->cbDirection->setCurrentIndex(static_cast<int>(o.direction));
    ui->sbKerf->setValue(o.kerf);
    ui->sbLeadIn->setValue(o.leadIn);
    ui->sbLeadOut->setValue(o.leadOut);
    ui->cbLeadArc->setChecked(o.leadArc);
    ui->sbTabs->setValue(o.tabs);
    ui->sbTabWidth->setValue(o.tabWidth);
    ui->cbPlacement->setCurrentIndex(static_cast<int>(o.placement));
    ui->sbOffsetX->setValue(o.offsetX);
    ui->sbOffsetY->setValue(o.offsetY);
    updateEnabled();
}

DxfImportOptions DxfOptionsDialog::options(const DxfImportOptions &base) const
{
    DxfImportOptions o = base;
    o.parts = ui->cbParts->isChecked();
    o.direction = static_cast<DxfContours::Direction>(ui->cbDirection->currentIndex());
    o.kerf = ui->sbKerf->value();
    o.leadIn = ui->sbLeadIn->value();
    o.leadOut = ui->sbLeadOut->value();
    o.leadArc = ui->cbLeadArc->isChecked();
    // Tabs need both a count and a width.
    o.tabs = ui->sbTabWidth->value() > 0 ? ui->sbTabs->value() : 0;
    // Follows o.tabs, so both are set or both are 0: 3 tabs with width 0, or 0 tabs with width 2,
    // give 0 and 0.
    o.tabWidth = o.tabs > 0 ? ui->sbTabWidth->value() : 0;
    o.placement = static_cast<DxfImportOptions::Placement>(ui->cbPlacement->currentIndex());
    o.offsetX = ui->sbOffsetX->value();
    o.offsetY = ui->sbOffsetY->value();
    return o;
}

// Both fields at 0 is valid and means no tabs; only one without the other is refused.
QString DxfOptionsDialog::problem() const
{
    const bool count = ui->sbTabs->value() > 0;
    const bool width = ui->sbTabWidth->value() > 0;
    if (count && !width)
        return tr("Tabs need a width: give the tab width, or set the tabs to 0");
    if (width && !count)
        return tr("A tab width needs a number of tabs: give the tabs, or set the width to 0");
    return QString();
}

void DxfOptionsDialog::updateEnabled()
{
    // The arc choice matters only with a lead; while disabled it keeps its tick, and options()
    // still returns it.
    ui->cbLeadArc->setEnabled(ui->sbLeadIn->value() > 0 || ui->sbLeadOut->value() > 0);
    // Options that cannot be taken are refused with their reason, never
    // dropped without a word.
    const QString why = problem();
    ui->lbProblem->setText(why);
    ui->lbProblem->setVisible(!why.isEmpty());
    if (QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(why.isEmpty());
}

void DxfOptionsDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // The message was put in by code through tr(), so it has to be built again in the new
        // language.
        updateEnabled();
    }
    QDialog::changeEvent(event);
}
