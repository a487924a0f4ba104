// Card bonuses and questionnaire answers.

#include "AmountReportTestFixture.h"

#include "uEXLQelAmnt_ClientForms.h"

namespace {

class AmountClientFormsTest : public AmountReportTest {};

} // namespace
