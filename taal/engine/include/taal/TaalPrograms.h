// The taal generator's programs: one per phrase of every taal, its data a run of
// NUL-terminated key=value texts ("FLOAT_COUNT=n", n float settings, "STRING_COUNT=m",
// m string settings), and their recall.
#pragma once

#include <cstdint>

#include "toolkit/VstProgramManager.h"

class RKxBN;
class VstParameterHandler;

// The longest key and value that a program text holds; longer ones are cut.
constexpr int kProgramKeyLength = 511;
constexpr int kProgramValueLength = 1023;

// Stores program in the first node of list without one, numbered firstIndex + its
// position (the head is 0), or in a new node at the end with the next number.
void appendProgram(VstProgramList* list, VstProgram* program, int32_t firstIndex);
// The first program of list whose name equals name in its first 200 characters, or null.
VstProgram* findProgram(VstProgramList* list, const char* name);

// The taal and phrase that a recall names: the values of SPR_RK_TAAL (a unique name,
// or a selection text "name@index") and of SPR_RK_PHRASE (a phrase's name).
struct ProgramSelection
{
    bool hasTaal = false;
    bool hasPhrase = false;
    char taal[kProgramValueLength + 1] = {};
    char phrase[kProgramValueLength + 1] = {};
};

// Applies the settings of size bytes of program data through handler, never reading
// past them; a key the handler does not know is reported and skipped. With selection,
// the two settings above are gathered there instead of applied, so that the selection
// reaches the audio thread by the facade's hand-over.
void applyProgramData(VstParameterHandler* handler, const char* data, int32_t size,
                      ProgramSelection* selection = nullptr);

// One program per phrase of every taal of book, in book order, named
// "<unique name>-<phrase name>": the first becomes manager's current program (number
// 0), the others are listed from number 1.
void makeFactoryPrograms(const RKxBN* book, VstProgramManager& manager);
