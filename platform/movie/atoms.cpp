// Atom containers: a tree of typed, numbered atoms kept in the bytes they
// are stored as. After every change (and once for bytes from outside) the
// tree is walked and indexed, so every call checks a KemAtom against the
// index before it touches the bytes.
#include "atoms.h"
#include "movie_internal.h"
#include <algorithm>
#include <new>

namespace {

// Keeps each container as one flat byte buffer plus an index rebuilt from it. Bytes from a caller
// are walked by KemIndexAtoms and refused unless the sizes and child counts fit together, while
// KemInsertChild splices a new atom into the buffer, enlarges its ancestors and reindexes. A
// KemAtom handed out is the offset of the atom's header, which Find looks up in the sorted index,
// so an insert shifts the handles of atoms stored behind it. Look-ups by type, id or position go
// through Children, which scans the index in stored order.
const DWORD kHeader = 12;           // ten reserved bytes and the lock count
const DWORD kAtomHeader = 20;
const DWORD kRoot = KEMMOVIE_FOURCC('s', 'e', 'a', 'n');
const int kMaxDepth = 64;
const DWORD kMaxSize = 0x7FFFFFFF;

void PutBe32(BYTE* p, DWORD x)
{
    p[0] = (BYTE)(x >> 24);
    p[1] = (BYTE)(x >> 16);
    p[2] = (BYTE)(x >> 8);
    p[3] = (BYTE)x;
}

// Stores only the low 16 bits, so x has to be 0xFFFF or less.
void PutBe16(BYTE* p, DWORD x)
{
    p[0] = (BYTE)(x >> 8);
    p[1] = (BYTE)x;
}

// Walks the atom at off (whose parent allows it end bytes) and its
// children into the index; false when anything does not hold together.
bool Walk(const BYTE* b, DWORD off, DWORD end, DWORD parent, int depth, std::vector<KemAtomEntry>* index)
{
    // The depth limit bounds the recursion, and the room is checked before KemBe32 reads the
    // header. The subtraction is unsigned, so off must not exceed end; the loop below ensures that
    // for children.
    if (depth > kMaxDepth || end - off < kAtomHeader)
        return false;
    const BYTE* p = b + off;
    DWORD size = KemBe32(p);
    if (size < kAtomHeader || size > end - off)
        return false;
    KemAtomEntry e;
    e.offset = off;
    e.size = size;
    e.type = KemBe32(p + 4);
    e.id = (LONG)KemBe32(p + 8);
    e.children = (WORD)KemBe16(p + 14);
    e.parent = parent;
    index->push_back(e);
    // Without children, whatever follows the 20 header bytes is data: size 24 means 4 bytes of it.
    if (e.children == 0)
        return true;
    // children fill the atom exactly
    DWORD at = off + kAtomHeader;
    // An atom of size 60 with two 20-byte children passes, as 20 + 20 + 20 reaches stop; at size
    // 64 it fails, 4 bytes short.
    DWORD stop = off + size;
    for (WORD i = 0; i < e.children; i++) {
        if (at >= stop || !Walk(b, at, stop, off, depth + 1, index))
            return false;
        // Walk has just checked that this size is at least 20 and fits before stop, so at moves
        // forward without passing stop.
        at += KemBe32(b + at);
    }
    return at == stop;
}

}  // namespace

bool KemIndexAtoms(const BYTE* b, size_t size, std::vector<KemAtomEntry>* index)
{
    index->clear();
    // Tested before any read, so a null b with size 0 is refused here without being touched.
    if (size < kHeader + kAtomHeader || size > kMaxSize)
        return false;
    for (DWORD i = 0; i < 10; i++)
        if (b[i] != 0)
            return false;
    // The root has to span everything after the first 12 bytes, so nothing may trail it.
    if (KemBe32(b + kHeader) != size - kHeader || KemBe32(b + kHeader + 4) != kRoot)
        return false;
    if (!Walk(b, kHeader, (DWORD)size, 0, 0, index))
        return false;
    // Find's binary search, and code that takes index[0] as the root, rely on this order.
    std::sort(index->begin(), index->end(),
              [](const KemAtomEntry& x, const KemAtomEntry& y) { return x.offset < y.offset; });
    return true;
}

bool KemAtomContainerRec::Reindex()
{
    return KemIndexAtoms(bytes.data(), bytes.size(), &index);
}

const KemAtomEntry* KemAtomContainerRec::Find(KemAtom atom) const
{
    DWORD off = atom == KEM_ATOM_CONTAINER ? kHeader : (DWORD)atom;
    if (atom < 0)
        return nullptr;
    auto it = std::lower_bound(index.begin(), index.end(), off,
                               [](const KemAtomEntry& e, DWORD o) { return e.offset < o; });
    return it != index.end() && it->offset == off ? &*it : nullptr;
}

void KemAtomContainerRec::Children(const KemAtomEntry& parent, DWORD type, std::vector<const KemAtomEntry*>* out) const
{
    out->clear();
    // Grandchildren carry another parent offset and so do not match. The collected pointers go
    // stale at the next Reindex.
    for (const KemAtomEntry& e : index)
        if (e.parent == parent.offset && e.offset != parent.offset && (type == 0 || e.type == type))
            out->push_back(&e);
}

bool KemReadAtomLong(const KemAtomContainerRec* c, DWORD type, LONG* value, KemMovieErr* err)
{
    std::vector<const KemAtomEntry*> kids;
    c->Children(c->index[0], type, &kids);
    for (const KemAtomEntry* e : kids) {
        if (e->id != 1)
            continue;
        // The first atom with id 1 decides, and it must be a leaf of size 24, header plus number.
        if (e->children != 0 || e->size - kAtomHeader != 4) {
            *err = KEMMOVIE_BAD_PARAMETER;
            return false;
        }
        *value = (LONG)KemBe32(c->bytes.data() + e->offset + kAtomHeader);
        return true;
    }
    // *err is left as it was, so a caller can tell a missing atom from a bad one only by setting
    // it beforehand.
    return false;
}

KemMovieErr KemNewAtomContainer(KemAtomContainer* out)
{
    if (!out)
        return KEMMOVIE_BAD_ARGUMENT;
    *out = nullptr;
    KemAtomContainerRec* c = new (std::nothrow) KemAtomContainerRec;
    if (!c)
        return KEMMOVIE_OUT_OF_MEMORY;
    // An empty container is 32 bytes: 12 zero bytes, then a root of size 20 with id 1 and, from
    // the zero fill, no children.
    c->bytes.assign(kHeader + kAtomHeader, 0);
    PutBe32(&c->bytes[kHeader], kAtomHeader);
    PutBe32(&c->bytes[kHeader + 4], kRoot);
    PutBe32(&c->bytes[kHeader + 8], 1);
    c->Reindex();
    *out = c;
    return KEMMOVIE_OK;
}

KemMovieErr KemNewAtomContainerFromBytes(const void* data, DWORD size, KemAtomContainer* out)
{
    if (!out)
        return KEMMOVIE_BAD_ARGUMENT;
    *out = nullptr;
    if (!data && size)
        return KEMMOVIE_BAD_ARGUMENT;
    std::vector<KemAtomEntry> index;
    if (!KemIndexAtoms((const BYTE*)data, size, &index))
        return KEMMOVIE_BAD_ATOM;
    KemAtomContainerRec* c = new (std::nothrow) KemAtomContainerRec;
    if (!c)
        return KEMMOVIE_OUT_OF_MEMORY;
    try {
        c->bytes.assign((const BYTE*)data, (const BYTE*)data + size);
    } catch (const std::bad_alloc&) {
        delete c;
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    // Offsets count from the start of the buffer, so the index made from data fits the copy too.
    c->index.swap(index);
    // the lock count is the holder's business, not the stored bytes'
    c->bytes[10] = c->bytes[11] = 0;
    *out = c;
    return KEMMOVIE_OK;
}

void KemDisposeAtomContainer(KemAtomContainer c)
{
    delete c;
}

// Adds an atom before the index-th child of the same type, or last. With 4 bytes of data in an
// empty container, the atom lands at offset 32 with size 24, the root grows from 20 to 44, and
// *newAtom is 32. Handles to atoms behind the new one must be looked up again.
KemMovieErr KemInsertChild(KemAtomContainer c, KemAtom parent, DWORD type, LONG id, short index, DWORD dataSize,
                           const void* data, KemAtom* newAtom)
{
    if (newAtom)
        *newAtom = 0;
    // An id of 0 asks for a free one and an index of 0 for the last place; negative values are
    // refused.
    if (!c || id < 0 || index < 0 || (dataSize && !data))
        return KEMMOVIE_BAD_ARGUMENT;
    if (c->locks)
        return KEMMOVIE_CONTAINER_LOCKED;
    const KemAtomEntry* p = c->Find(parent);
    if (!p)
        return KEMMOVIE_BAD_ATOM;
    // A count of 0xFFFF is refused too, as one more would wrap the 16-bit field to 0.
    if ((p->children == 0 && p->size > kAtomHeader) || p->children == 0xFFFF)
        return KEMMOVIE_BAD_ATOM;       // an atom with data takes no children
    // dataSize is bounded first so that the second subtraction cannot wrap.
    if (dataSize > kMaxSize - kAtomHeader || c->bytes.size() > kMaxSize - kAtomHeader - dataSize)
        return KEMMOVIE_OUT_OF_MEMORY;

    std::vector<const KemAtomEntry*> same;
    c->Children(*p, type, &same);
    // Picks the lowest id unused within the type: 1, 2 and 4 taken gives 3.
    if (id == 0) {
        id = 1;
        while (std::any_of(same.begin(), same.end(), [id](const KemAtomEntry* e) { return e->id == id; }))
            id++;
    } else if (std::any_of(same.begin(), same.end(), [id](const KemAtomEntry* e) { return e->id == id; })) {
        return KEMMOVIE_DUPLICATE_ATOM;
    }
    DWORD at = p->offset + p->size;     // last by default
    // Taking over the offset of the index-th sibling pushes that one back. An index beyond the
    // last sibling appends.
    if (index >= 1 && (size_t)index <= same.size())
        at = same[index - 1]->offset;

    // Built apart before the container changes, so data may even point into c->bytes, which the
    // insert can reallocate. The zero fill also sets the child count.
    std::vector<BYTE> atom(kAtomHeader + dataSize, 0);
    PutBe32(&atom[0], kAtomHeader + dataSize);
    PutBe32(&atom[4], type);
    PutBe32(&atom[8], (DWORD)id);
    if (dataSize)
        memcpy(&atom[kAtomHeader], data, dataSize);

    // the parent and every atom above it grow by the new atom
    std::vector<DWORD> grow;
    // These headers all start before the insertion point, so their offsets still hold after the
    // insert.
    for (const KemAtomEntry* e = p; e; e = e->offset == kHeader ? nullptr : c->Find((KemAtom)e->parent))
        grow.push_back(e->offset);
    DWORD parentOffset = p->offset;
    WORD parentChildren = p->children;
    try {
        // Sizes and the child count are patched only once this succeeds, so running out of memory
        // here leaves the container as it was.
        c->bytes.insert(c->bytes.begin() + at, atom.begin(), atom.end());
    } catch (const std::bad_alloc&) {
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    for (DWORD off : grow)
        PutBe32(&c->bytes[off], KemBe32(&c->bytes[off]) + (DWORD)atom.size());
    PutBe16(&c->bytes[parentOffset + 14], parentChildren + 1u);
    // This replaces the entries that p and same point to, so neither may be used from here on.
    c->Reindex();
    if (newAtom)
        *newAtom = (KemAtom)at;
    return KEMMOVIE_OK;
}

namespace {

// The children of a type of a parent the caller named.
KemMovieErr Kids(KemAtomContainer c, KemAtom parent, DWORD type, std::vector<const KemAtomEntry*>* kids)
{
    if (!c)
        return KEMMOVIE_BAD_ARGUMENT;
    const KemAtomEntry* p = c->Find(parent);
    if (!p)
        return KEMMOVIE_BAD_ATOM;
    c->Children(*p, type, kids);
    return KEMMOVIE_OK;
}

// Kids() for a look-up whose two outputs are cleared first.
template <class A, class B>
KemMovieErr KidsClearing(KemAtomContainer c, KemAtom parent, DWORD type, std::vector<const KemAtomEntry*>* kids,
                         A* a, B* b)
{
    // Clearing comes before the container and parent are checked, so a failed look-up leaves
    // zeros.
    if (a)
        *a = 0;
    if (b)
        *b = 0;
    return Kids(c, parent, type, kids);
}

}  // namespace

// The count and the error code share the return value. Type 0 counts all direct children.
LONG KemCountChildrenOfType(KemAtomContainer c, KemAtom parent, DWORD type)
{
    std::vector<const KemAtomEntry*> kids;
    KemMovieErr err = Kids(c, parent, type, &kids);
    return err != KEMMOVIE_OK ? err : (LONG)kids.size();
}

// The position returned is 1-based among the children of that type, as KemFindChildByIndex and
// KemInsertChild take it.
KemMovieErr KemFindChildByID(KemAtomContainer c, KemAtom parent, DWORD type, LONG id, KemAtom* atom, short* index)
{
    std::vector<const KemAtomEntry*> kids;
    KemMovieErr err = KidsClearing(c, parent, type, &kids, atom, index);
    if (err != KEMMOVIE_OK)
        return err;
    for (size_t i = 0; i < kids.size(); i++)
        if (kids[i]->id == id) {
            if (atom)
                *atom = (KemAtom)kids[i]->offset;
            if (index)
                *index = (short)(i + 1);
            return KEMMOVIE_OK;
        }
    return KEMMOVIE_BAD_ATOM;
}

KemMovieErr KemFindChildByIndex(KemAtomContainer c, KemAtom parent, DWORD type, short index, LONG* id, KemAtom* atom)
{
    std::vector<const KemAtomEntry*> kids;
    KemMovieErr err = KidsClearing(c, parent, type, &kids, atom, id);
    if (err != KEMMOVIE_OK)
        return err;
    if (index < 1 || (size_t)index > kids.size())
        return KEMMOVIE_BAD_ATOM;
    if (atom)
        *atom = (KemAtom)kids[index - 1]->offset;
    if (id)
        *id = kids[index - 1]->id;
    return KEMMOVIE_OK;
}

KemMovieErr KemCopyAtomDataToPtr(KemAtomContainer c, KemAtom atom, DWORD size, void* data, DWORD* length)
{
    if (length)
        *length = 0;
    if (!c || (size && !data) || atom == KEM_ATOM_CONTAINER)
        return KEMMOVIE_BAD_ARGUMENT;
    const KemAtomEntry* e = c->Find(atom);
    if (!e)
        return KEMMOVIE_BAD_ATOM;
    // An atom with children reports length 0 and succeeds.
    DWORD n = e->children ? 0 : e->size - kAtomHeader;
    if (n)
        memcpy(data, c->bytes.data() + e->offset + kAtomHeader, std::min(n, size));
    // The full length is given even when less was copied: 10 bytes into a 4-byte buffer copies 4
    // and reports 10. Size 0 with null data therefore just asks for the length.
    if (length)
        *length = n;
    return KEMMOVIE_OK;
}

// Locks nest: after two locks KemInsertChild keeps refusing until two unlocks. That keeps the
// pointer from KemGetAtomContainerData usable meanwhile.
KemMovieErr KemLockAtomContainer(KemAtomContainer c)
{
    if (!c)
        return KEMMOVIE_BAD_ARGUMENT;
    c->locks++;
    return KEMMOVIE_OK;
}

KemMovieErr KemUnlockAtomContainer(KemAtomContainer c)
{
    if (!c || c->locks == 0)
        return KEMMOVIE_BAD_ARGUMENT;
    c->locks--;
    return KEMMOVIE_OK;
}

// The pointer leads into the container's own buffer, so it ends with the container and may be
// invalidated by an insert.
const void* KemGetAtomContainerData(KemAtomContainer c, DWORD* size)
{
    if (size)
        *size = c ? (DWORD)c->bytes.size() : 0;
    return c ? c->bytes.data() : nullptr;
}

DWORD KemGetAtomContainerSize(KemAtomContainer c)
{
    return c ? (DWORD)c->bytes.size() : 0;
}
