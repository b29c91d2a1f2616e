#include "structtext/_fdvt.h"

#include "structtext/ExportContext.h"

_fdvt::_fdvt(const char* name) : _fdv(name) {}

bool _fdvt::isTerminal() const
{
    return true;
}

bool _fdvt::isInt() const
{
    return false;
}

bool _fdvt::isReal() const
{
    return false;
}

bool _fdvt::isString() const
{
    return false;
}

void _fdvt::exportAsFieldValue(ExportContext& context)
{
    context.appendItemPrefix();
    context.append(name != nullptr ? name : "");
    context.append("=", 1);
    exportValue(context);
    if (context.multiLine)
        context.append("\n", 1);
}
