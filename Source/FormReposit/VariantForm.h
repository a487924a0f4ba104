#pragma once
// The plain form class every window of the system starts from.

#include "vcl/Forms.h"

class TVariantForm : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};
