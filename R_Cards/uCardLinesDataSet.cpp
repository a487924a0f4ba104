/*
 * Each bulk-load call forwards unchanged to the matching inherited client data set routine.
 */
#include "uCardLinesDataSet.h"

void TCardLinesDataSet::Reserve(int count)
{
    ReserveRecords(count);
}

void TCardLinesDataSet::AppendValues(const QVariantList &values)
{
    AppendRecordValues(values);
}

void TCardLinesDataSet::EndAppends()
{
    FetchedMore();
}
