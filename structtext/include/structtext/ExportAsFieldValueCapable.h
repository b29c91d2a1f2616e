// What every node of the value tree can do: write itself back as struct text.
#pragma once

class ExportContext;

class ExportAsFieldValueCapable
{
public:
    virtual ~ExportAsFieldValueCapable() = default;

    // Appends the node as struct text at the context's depth and line mode.
    virtual void exportAsFieldValue(ExportContext& context) = 0;
};
