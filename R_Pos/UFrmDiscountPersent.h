#pragma once
// The contract-discount dialog: a value and one of four discount types (two
// percents, two sums in the currency); also used, without the types, for the
// agent percent of a group.

#include "uDesignForm.h"

class TComboBox;
class TLabel;
class TNumberEdit;

class TFrmDiscountPersent : public TDesignForm {
    Q_OBJECT
public:
    explicit TFrmDiscountPersent(QObject *owner = nullptr);

    // The four type texts, in the order of the server's type codes.
    void FillDiscountTypes();
    // Percent types (0, 1): at most 100 and six characters; any other choice
    // (none included): no maximum and ten characters. The value is never
    // changed here: a value above the limit is refused when OK is pressed.
    void cbDiscTypeChange(QObject *sender);
    // OK with a value above the maximum of the chosen type is refused with a
    // message; the dialog stays open.
    bool CloseQuery() override;

    // The labels name the value and the type (the agent percent renames the first).
    TLabel *lblPercentDiscount = nullptr;
    TNumberEdit *edPercentDiscount = nullptr;
    TLabel *lblDiscType = nullptr;
    TComboBox *cbDiscType = nullptr;
    QString FCurrency;

protected:
    void CreateComponents() override;
    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
};
