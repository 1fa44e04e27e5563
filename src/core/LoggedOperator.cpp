#include "core/LoggedOperator.h"

LoggedOperator& loggedOperator()
{
    static LoggedOperator op;
    return op;
}
