#pragma once

#include <stdexcept>
#include <string>

// A mistake in what the user asked for: printed on stderr, exit code 2.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Something the tool could not do (a file it cannot read or write): exit code 1.
struct CliError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};
