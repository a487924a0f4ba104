#pragma once
// An error already told to the user: the code that catches an error first
// may show it in a box and pass it on; whoever catches it later (the
// application's last handler) then shows no second box for it.

#include <exception>

// Marks the exception being handled (call inside a catch block) as told.
void MarkErrorReported();

// True when this exception object is the one last marked as told.
bool IsErrorReported(const std::exception &error);
