/*
 * Turns a value tree into one line of text: treeText calls itself for the children of a block, in
 * list order, and reads a leaf through the getter of its kind, while quotedText writes the bytes
 * of a text.
 */
#include "TreeText.h"

#include <cstdio>

#include "structtext/_fdvs.h"
#include "structtext/_fdvt.h"

std::string quotedText(const char* text)
{
    if (text == nullptr)
        return "null";
    std::string out = "\"";
    for (const char* p = text; *p != '\0'; ++p)
    {
        // Without the cast a byte such as 0xE9 could be negative and print as FFFFFFE9.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 32 && c <= 126)
        {
            out += static_cast<char>(c);
        }
        else
        {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

std::string treeText(const _fdv* node)
{
    std::string out = node->name != nullptr ? node->name : "(unnamed)";
    if (node->isStruct())
    {
        const _fdvs* block = static_cast<const _fdvs*>(node);
        out += "{";
        // The last node has no successor and holds no child, so the loop stops before it.
        for (const list* n = &block->fields; n->next != nullptr; n = n->next)
        {
            if (n != &block->fields)
                out += " ";
            out += treeText(static_cast<const _fdv*>(n->item));
        }
        return out + "}";
    }
    const _fdvt* leaf = static_cast<const _fdvt*>(node);
    char number[64];
    if (leaf->isInt())
    {
        int v;
        leaf->getInt(&v);
        std::snprintf(number, sizeof number, "%d", v);
        return out + "=" + number;
    }
    if (leaf->isReal())
    {
        double v;
        leaf->getDouble(&v);
        std::snprintf(number, sizeof number, "%.17gr", v);
        return out + "=" + number;
    }
    // Points at the node's own text, so it is not freed here.
    char* text;
    leaf->getString(&text);
    return out + "=" + quotedText(text);
}
