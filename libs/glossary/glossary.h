// The process-wide glossary: the override file's table and the built-in
// table, and the lock that guards loading and lookups.
#ifndef GLOSSARY_H
#define GLOSSARY_H

#include "glossary_table.h"

class CGlossary {
public:
    // Loads both tables; null when neither loads.
    static CGlossary* Load();
    ~CGlossary();

    // The cell to hand out for an id: the chosen language of the file,
    // then of the built-in table; when both are missing or empty, the
    // English cell of the file, then of the built-in table. False when
    // neither table holds the id.
    bool Find(UINT id, GlossCell* cell) const;

private:
    CGlossary(CGlossaryTable* file, CGlossaryTable* resource);
    CGlossaryTable* m_file;
    CGlossaryTable* m_resource;
};

// Lock and pointer behind GlossWithGlossary and the life-cycle exports.
void GlossLockShared();
void GlossUnlockShared();
void GlossLockExclusive();
void GlossUnlockExclusive();
// Only under the exclusive lock.
CGlossary*& GlossInstance();

// Runs `use` on the glossary under the shared lock, loading the glossary
// first when it is absent. False when it cannot be loaded or `use` fails.
template <class Use> bool GlossWithGlossary(Use use)
{
    GlossLockShared();
    if (CGlossary* g = GlossInstance()) {
        bool ok = use(*g);
        GlossUnlockShared();
        return ok;
    }
    GlossUnlockShared();
    // Absent: load it, and answer under the same exclusive hold, so that
    // an exit on another thread cannot come between.
    GlossLockExclusive();
    if (!GlossInstance())
        GlossInstance() = CGlossary::Load();
    CGlossary* g = GlossInstance();
    bool ok = g && use(*g);
    GlossUnlockExclusive();
    return ok;
}

#endif
