#include "uCardLinesDataSet.h"

void TCardLinesDataSet::AppendValues(const QVariantList &values)
{
    AppendRecordValues(values);
}

void TCardLinesDataSet::EndAppends()
{
    FetchedMore();
}
