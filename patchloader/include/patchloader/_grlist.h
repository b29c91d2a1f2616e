// The resource store compiled into the plug-in: named records of enciphered,
// compressed texts, one after the other, ended by a record whose name length is 0.
//
// A record: name length N, the N name bytes, the text's length U, the payload length
// L, the L payload bytes. Lengths are 32-bit big-endian words combined with the
// build's length mask by exclusive-or.
#pragma once

#include <cstdint>

class _strd;
class _strdz;

struct _grlist
{
    const unsigned char* data;
    std::int32_t size;
};

// The store descriptor of the module, made on first use; its data is null when the
// plug-in carries no store.
_grlist* _grlistd();

// A copy of the payload of the record named name (same length, same bytes), searched
// from offset, with the record's U; null when there is none, or when a record would
// reach past the end of the store (after "data buffer error %d>%d\n" on standard
// output when a record passed over leaves no room for the next one's length).
_strdz* findResource(_grlist* store, const _strd& name, long offset);

// The bytes one unit of a store's size byte stands for.
constexpr std::int32_t kStoreUnit = 32768;
// A length word as the store holds it, and back.
std::uint32_t readStoreLength(const unsigned char* word);
void writeStoreLength(unsigned char* word, std::uint32_t length);
