// Building a stored patch description (a struct text) into a patcher of the host.
//
// A level: an optional attribute block a (every child an attribute of the patcher),
// boxes b { s = "BOX TEXT" a { ... } r { VARNAME { v = VALUE } } p { LEVEL } } numbered
// from 0 in order, and connections l { s = BOX six = OUTLET d = BOX dix = INLET h = 0|1 }.
// Each saved value is given to the first box of the level whose varname is its name,
// once the level's boxes are made and connected (PatchBuild.h gives the whole order).
#pragma once

#include "host/host.h"

class _fdv;
class _strd;
class _strdz;

// The stored resource of that name, or null after "not found\n" on owner's console.
_strdz* lRe(t_object* owner, const _strd* name);
// Parses the plaintext (wiped and deleted here) and builds it into owner's patcher.
void dMp(t_object* owner, _strd* plaintext);
// The description the plaintext (wiped and deleted here) holds, or null when it is
// none; dMp's first half, which touches no host object.
_fdv* readPatch(_strd* plaintext);
// The patcher that holds owner, or null.
t_object* getPatcher(t_object* owner);
// Builds description into patcher at once; nothing when either is null or description
// is not a block.
void buildPatch(t_object* patcher, _fdv* description);
