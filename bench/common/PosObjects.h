#pragma once
// The objects data set the point-of-service window hands a report: every
// point of service of the database, marked.

#include "data/ClientDataSet.h"

#include <memory>

class TOraSession;

namespace QelBench {

std::unique_ptr<TClientDataSet> PosObjects(TOraSession &session);

} // namespace QelBench
