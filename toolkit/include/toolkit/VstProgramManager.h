// The holder of an engine's programs. It owns the listed programs and the current
// one, which must be an object of its own and not also listed.
#pragma once

#include <cstdint>

#include "toolkit/PtrList.h"
#include "toolkit/VstProgram.h"

class VstParameterHandler;

struct VstProgramNode
{
    VstProgramNode* next = nullptr;
    VstProgram* item = nullptr;
    int32_t index = -1; // the program's number; -1 while the node is unfilled
};

using VstProgramList = PtrList<VstProgram, VstProgramNode>;

class VstProgramManager
{
public:
    // handler: where programs are applied, normally the engine's own part.
    explicit VstProgramManager(VstParameterHandler* handler = nullptr);
    // Deletes the listed programs, the last first, then the list, then current.
    virtual ~VstProgramManager();

    VstProgramManager(const VstProgramManager&) = delete;
    VstProgramManager& operator=(const VstProgramManager&) = delete;

    VstProgramList* programs; // null until the engine makes one
    VstProgram* current;
    int32_t currentIndex; // -1 for none
    VstParameterHandler* handler;
};
