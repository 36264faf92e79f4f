// The record behind a KemAtomContainer, shared with the effects that read
// their descriptions from one.
#ifndef KEMMOVIE_ATOMS_H
#define KEMMOVIE_ATOMS_H

#include <kemmovie.h>
#include <vector>

struct KemAtomEntry {
    DWORD offset;       // of its header in the bytes
    DWORD size;         // header included
    DWORD type;
    LONG id;
    WORD children;
    DWORD parent;       // offset of the parent's header (the root's for atoms at the top)
};

struct KemAtomContainerRec {
    std::vector<BYTE> bytes;            // as stored
    std::vector<KemAtomEntry> index;    // every atom, root first, by offset
    LONG locks = 0;
    // Walks the bytes into the index; false when they do not hold together.
    bool Reindex();
    // The atom a KemAtom names (the root for KEM_ATOM_CONTAINER), or null.
    const KemAtomEntry* Find(KemAtom atom) const;
    // The children of an atom of a type (0: any), in order.
    void Children(const KemAtomEntry& parent, DWORD type, std::vector<const KemAtomEntry*>* out) const;
};

// Walks stored bytes into an index of their atoms (root first, by
// offset), reading nothing outside them; false when they do not hold
// together.
bool KemIndexAtoms(const BYTE* bytes, size_t size, std::vector<KemAtomEntry>* index);

// A top-level atom of a type with id 1 holding a 4-byte big-endian number:
// true with *value when there is one; false when there is none, or with
// *err = KEMMOVIE_BAD_PARAMETER when it holds something else.
bool KemReadAtomLong(const KemAtomContainerRec* c, DWORD type, LONG* value, KemMovieErr* err);

#endif
