/*
 * Holds a refusal's file, line and reason and joins them into one message, leaving out a line that
 * is not above 0.
 */
#include "tuning/ScalaError.h"

#include <utility>

ScalaError::ScalaError (std::string_view fileName, int line, std::string reason)
    : file (fileName), lineNumber (line), why (std::move (reason))
{
}

std::string ScalaError::message() const
{
    if (lineNumber <= 0)
        return file + ": " + why;

    return file + ":" + std::to_string (lineNumber) + ": " + why;
}
