// Readers of the vocabulary blocks of the taal definitions: taps, bols, layas.
//
// Entries of one kind are visited from the last to the first in the text, so a
// name written twice is found as the later one. An entry that is not a block, or
// lacks a required key of the right kind, is skipped without a message; a text
// key written without a value reads as "". A null block reads as an empty one.
#pragma once

class _fdvs;
class list;
class LayaList;
class RKxBoLM;
class RKxLyD;

// "tap" entries: n, sf and i texts; p a number (0.0 otherwise).
list* readTaps(const _fdvs* block);
// The "bol" entries that stand directly in block: s an integer, n and t texts.
// t gives slot k its item k (items split at ";", empty ones counted): a tap name,
// untrimmed, then optionally "/" and a gain step. Items beyond s are ignored; a
// negative s, or one beyond kMaxBolSlots, skips the bol.
list* readBols(const _fdvs* block, const list* taps);
// The default bols, and each "laya_specific_bols" block (laya_id a text) with
// its own bols, sorted by laya id.
RKxBoLM* readBolMap(const _fdvs* block, const list* taps);
// The instruments block is not read: always a new empty list.
list* readInstruments(const _fdvs* block);
// A "tempo" entry: id and name texts, min an integer.
RKxLyD* readLaya(const _fdvs* entry);
LayaList* readLayas(const _fdvs* block);

// By minimum tempo, as insertSortedByName does by name.
void insertSortedByMinimum(list* l, RKxLyD* laya, bool ascending);
