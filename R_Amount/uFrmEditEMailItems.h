#pragma once
// TFrmEditEMailItems: the one-address dialog of the address list. Forbidden
// characters are not typed; OK is refused, with a message, while the text
// holds more than one address (a pasted "a@x.ru, b@y.ru" would otherwise be
// glued into one) or what it holds cannot be an e-mail address ("abc").

#include "uDesignForm.h"

class TEdit;
class TLabel;

class TFrmEditEMailItems : public TDesignForm {
    Q_OBJECT
public:
    enum TEditMode { emAdd, emChange };

    explicit TFrmEditEMailItems(QObject *owner = nullptr);

    // The edit box without leading and trailing blanks.
    QString GetText() const;
    void SetText(const QString &text);
    void SetMode(TEditMode mode);
    void SetMaxLength(int maxLength);

    TLabel *lblEMailItems = nullptr;
    TEdit *edtEMailItems = nullptr;

protected:
    void CreateComponents() override;
    void SetCaptions() override;

private:
    void edtEMailItemsKeyPress(QObject *sender, QChar &key);
    void FormActivate(QObject *sender);
    void FormCloseQuery(QObject *sender, bool &canClose);
};
