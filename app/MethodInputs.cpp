// The "Prediction Method" group of the "Input Data" page: the choice between the classic
// method and ITU-R P.452-18, and the inputs only P.452-18 uses (calc/P452_18Run.h), enabled
// only while it is chosen. Changing any of them greys the results like every other input.

#include "MainForm.h"
#include "Numedit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace morrowen;

namespace {

bool IsP452_18(const QComboBox* method) {
    return method != nullptr && method->currentIndex() == 1;
}

} // namespace

void TMainForm::BuildMethodInputs(QBoxLayout* column) {
    GroupBox5 = new QGroupBox(QStringLiteral("Prediction Method"), InputPage);
    auto* grid = new QGridLayout(GroupBox5);
    grid->setVerticalSpacing(3);
    Method = new QComboBox(GroupBox5);
    Method->setObjectName(QStringLiteral("Method"));
    Method->addItem(QStringLiteral("Classic P.452"));
    Method->addItem(QString::fromStdString(morrowen::MethodTitle(PredictionMethod::P452_18)));
    Method->setToolTip(QStringLiteral(
        "Classic: the older edition of P.452 this program has always used (0.7 to 30 GHz). "
        "ITU-R P.452-18: the current edition (0.1 to 50 GHz), with the inputs below"));
    auto* methodLabel = new QLabel(QStringLiteral("&Method"), GroupBox5);
    methodLabel->setBuddy(Method);
    grid->addWidget(methodLabel, 0, 0);
    grid->addWidget(Method, 0, 1);
    int row = 1;
    TNumEdit** targets[] = {&DELTA_N, &N0_18, &PRESS, &TEMP};
    for (std::size_t i = 0; i < methodEdits_.size(); ++i) {
        const NumericField& f = morrowen::P452_18Fields[i + 1]; // after the frequency
        auto* edit = new TNumEdit(GroupBox5);
        edit->setObjectName(QString::fromLatin1(f.control));
        edit->SetDecimals(f.decimals);
        edit->SetMinValue(f.min);
        edit->SetMaxValue(f.max);
        edit->SetEditType(f.wholeNumber);
        edit->SetValue(f.defaultValue);
        edit->setToolTip(QString::fromUtf8(f.hint));
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateStale(); });
        auto* label = new QLabel(QString::fromUtf8(f.label), GroupBox5);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
        methodEdits_[i] = edit;
        *targets[i] = edit;
    }
    POL = new QComboBox(GroupBox5);
    POL->setObjectName(QStringLiteral("POL"));
    POL->addItem(QStringLiteral("Horizontal"));
    POL->addItem(QStringLiteral("Vertical"));
    auto* polLabel = new QLabel(QStringLiteral("Polarisation"), GroupBox5);
    polLabel->setBuddy(POL);
    grid->addWidget(polLabel, row, 0);
    grid->addWidget(POL, row++, 1);
    column->addWidget(GroupBox5);
    connect(Method, &QComboBox::currentIndexChanged, this, [this] { MethodChange(); });
    connect(POL, &QComboBox::currentIndexChanged, this, [this] { UpdateStale(); });
    MethodChange();
}

void TMainForm::MethodChange() {
    const bool p452_18 = IsP452_18(Method);
    for (TNumEdit* edit : methodEdits_) {
        edit->setEnabled(p452_18);
    }
    POL->setEnabled(p452_18);
    // The classic method's refractivity and water vapour; P.452-18 has its own N0 and sets
    // the water vapour itself.
    if (N_O != nullptr && WVD != nullptr) {
        N_O->setEnabled(!p452_18);
        WVD->setEnabled(!p452_18);
    }
    if (FREQ != nullptr) {
        const NumericField& limits = p452_18 ? morrowen::P452_18Fields[0] : NumericFields[0];
        FREQ->SetMinValue(limits.min);
        FREQ->SetMaxValue(limits.max);
    }
    UpdateStale();
}

void TMainForm::ReadMethodInputs(CalcInputs& inputs) const {
    if (!IsP452_18(Method)) {
        return; // the classic record as it always was
    }
    inputs.method = PredictionMethod::P452_18;
    P452_18Inputs& p = inputs.p452_18;
    p.deltaN = DELTA_N->TextValue().value_or(0.0);
    p.n0 = N0_18->TextValue().value_or(0.0);
    p.pressureHpa = PRESS->TextValue().value_or(0.0);
    p.temperatureC = TEMP->TextValue().value_or(0.0);
    p.vertical = POL->currentIndex() == 1;
}

std::vector<TNumEdit*> TMainForm::CheckedEdits() const {
    std::vector<TNumEdit*> edits(numericEdits_.begin(), numericEdits_.end());
    if (IsP452_18(Method)) {
        edits.insert(edits.end(), methodEdits_.begin(), methodEdits_.end());
    }
    return edits;
}
