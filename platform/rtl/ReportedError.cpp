#include "rtl/ReportedError.h"

namespace {

// The last error marked, kept alive by the pointer so that no other
// exception can later take its address.
thread_local std::exception_ptr t_reported;

} // namespace

void MarkErrorReported()
{
    t_reported = std::current_exception();
}

bool IsErrorReported(const std::exception &error)
{
    if (!t_reported)
        return false;
    // A rethrow hands back the very object that was marked.
    try {
        std::rethrow_exception(t_reported);
    } catch (const std::exception &marked) {
        return &marked == &error;
    } catch (...) {
    }
    return false;
}
