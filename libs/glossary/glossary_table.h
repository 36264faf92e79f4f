// One glossary table: the data of the override file or of the built-in
// resource, used in place, and a map from id to the cells of one line.
#ifndef GLOSSARY_TABLE_H
#define GLOSSARY_TABLE_H

#include <kemgloss.h>
#include <vector>
#include "glossary_text.h"

class CGlossaryTable : public IGlossaryTable {
public:
    CGlossaryTable();

    void Release() override;
    HRESULT Load(HINSTANCE module, const char* name) override;
    HRESULT Parse() override;
    HRESULT Close() override;
    const WORD* Lookup(UINT id) override;
    CString GetCString(UINT id, CString& text) override;
    int GetA(UINT id, char* buffer, int size) override;
    int GetW(UINT id, WORD* buffer, int size) override;

    // The id's cell in the chosen column and in the English column (the
    // column "ENU", else column 1); a cell's text is null when the line
    // has none. False when the table does not hold the id.
    bool FindCell(UINT id, GlossCell* chosen, GlossCell* english) const;

protected:
    ~CGlossaryTable() override;

private:
    struct Entry {
        WORD id;
        int next;              // next entry of the bucket, -1 ends it
        const WORD* chosen;    // cell in the chosen column, or null
        const WORD* english;   // cell in the English column, or null
    };

    const Entry* Find(UINT id) const;
    void Store(WORD id, const WORD* chosen, const WORD* english);
    int FindColumn(const WORD* header, const WORD* lineEnd,
                   const char* name) const;

    // The source: a read-only file mapping, or a locked resource.
    HANDLE m_mapping;
    void* m_view;
    HGLOBAL m_resource;
    const WORD* m_data;        // first unit after the byte-order mark
    const WORD* m_end;
    ULARGE_INTEGER m_size;     // of the whole data, in bytes

    std::vector<int> m_buckets;
    std::vector<Entry> m_entries;
};

#endif
