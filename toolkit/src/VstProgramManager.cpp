#include "toolkit/VstProgramManager.h"

VstProgramManager::VstProgramManager(VstParameterHandler* handler_)
    : programs(nullptr), current(nullptr), currentIndex(-1), handler(handler_)
{
}

VstProgramManager::~VstProgramManager()
{
    bool currentListed = false;
    if (programs != nullptr)
    {
        for (const VstProgramNode* node = programs->first(); node != nullptr; node = node->next)
            currentListed = currentListed || (current != nullptr && node->item == current);
        programs->deleteAll();
        delete programs;
        programs = nullptr;
    }
    // A current program that is also listed is gone already.
    if (!currentListed)
        delete current;
    current = nullptr;
}
