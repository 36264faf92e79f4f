// The state behind CImageInfo: the information block, the kind recognised
// in it and the readers, asked in list order (the JFIF text reader first).
#ifndef TAGREAD_IMAGEINFOCORE_H
#define TAGREAD_IMAGEINFOCORE_H

#include "inforeader.h"

class CImageInfoCore {
public:
    CImageInfoCore();
    CImageInfoCore(const CImageInfoCore& other);
    CImageInfoCore& operator=(const CImageInfoCore&) = delete;
    virtual ~CImageInfoCore();

    unsigned long LoadFileHeader(const char* path);
    bool SetInfoData(const void* data, INT_PTR size);
    unsigned GetKind() const { return m_nKind; }

    // The reader of the loaded kind, lent the block; null before a load.
    CImageInfoReader* GetReader() const;

private:
    unsigned Identify(const BYTE* data, unsigned size) const;
    CImageInfoReader* ReaderOfKind(unsigned kind) const;

    CByteArray m_block;
    unsigned m_nKind;
    CPtrArray m_readers;
};

#endif
