/*
 * Keeps the loaded bytes, their kind and one reader for each kind. LoadFileHeader identifies the
 * start of a file, lets the matching reader load what it needs and gives the result to
 * SetInfoData, which identifies it again and copies it into m_block. GetReader joins the two
 * halves by attaching the block to the reader of the current kind. The readers are asked in the
 * order they were added.
 */
#include "imageinfocore.h"
#include "exifreader.h"
#include "jfifreader.h"
#include <cstring>

namespace {
const UINT HEAD_SIZE = 65536;
}

CImageInfoCore::CImageInfoCore() : m_nKind(IMGINFO_KIND_NONE)
{
    CImageInfoReader* jfif = nullptr;
    CImageInfoReader* exif = nullptr;
    try {
        // A JFIF file that also carries an Exif segment is read for its Exif
        // tags: the Exif reader is asked first.
        exif = new CExifInfoReader;
        m_readers.Add(exif);
        // The array owns the reader now; without this the catch block would delete it twice.
        exif = nullptr;
        jfif = new CJfifInfoReader;
        m_readers.Add(jfif);
    } catch (...) {
        delete jfif;
        delete exif;
        // The destructor does not run for a constructor that throws, so the readers already added
        // are deleted here.
        for (INT_PTR i = 0; i < m_readers.GetSize(); ++i)
            delete static_cast<CImageInfoReader*>(m_readers[i]);
        throw;
    }
}

// Delegating gives the copy its own readers; only block and kind are taken over.
CImageInfoCore::CImageInfoCore(const CImageInfoCore& other) : CImageInfoCore()
{
    m_block.Copy(other.m_block);
    m_nKind = other.m_nKind;
}

CImageInfoCore::~CImageInfoCore()
{
    for (INT_PTR i = 0; i < m_readers.GetSize(); ++i)
        delete static_cast<CImageInfoReader*>(m_readers[i]);
}

unsigned CImageInfoCore::Identify(const BYTE* data, unsigned size) const
{
    for (INT_PTR i = 0; i < m_readers.GetSize(); ++i) {
        CImageInfoReader* r = static_cast<CImageInfoReader*>(m_readers[i]);
        // Each reader gets a fresh copy, since Identify may write to the size.
        unsigned n = size;
        if (r->Identify(data, &n))
            return r->GetType();
    }
    return IMGINFO_KIND_NONE;
}

CImageInfoReader* CImageInfoCore::ReaderOfKind(unsigned kind) const
{
    if (kind == IMGINFO_KIND_NONE)
        return nullptr;
    for (INT_PTR i = 0; i < m_readers.GetSize(); ++i) {
        CImageInfoReader* r = static_cast<CImageInfoReader*>(m_readers[i]);
        if (r->GetType() == kind)
            return r;
    }
    return nullptr;
}

CImageInfoReader* CImageInfoCore::GetReader() const
{
    CImageInfoReader* r = ReaderOfKind(m_nKind);
    // Attached on every request, because a load may have moved the block's memory.
    if (r)
        r->SetBlock(m_block.GetData(), static_cast<size_t>(m_block.GetSize()));
    return r;
}

bool CImageInfoCore::SetInfoData(const void* data, INT_PTR size)
{
    // The upper bound lets the size pass through unsigned unchanged.
    unsigned kind = data && size > 0 && size <= 0x7FFFFFFF
                        ? Identify(static_cast<const BYTE*>(data), static_cast<unsigned>(size))
                        : IMGINFO_KIND_NONE;
    if (kind == IMGINFO_KIND_NONE) {
        // The old bytes stay in m_block, but with no kind GetReader gives no reader for them.
        m_nKind = IMGINFO_KIND_NONE;
        return false;
    }
    // data must not point into m_block, whose memory may move here.
    m_block.SetSize(size);
    memcpy(m_block.GetData(), data, static_cast<size_t>(size));
    m_nKind = kind;
    return true;
}

unsigned long CImageInfoCore::LoadFileHeader(const char* path)
{
    CFile file;
    // An earlier load stays in force when the open fails.
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    try {
        ULONGLONG length = file.GetLength();
        CByteArray head;
        head.SetSize(HEAD_SIZE);
        memset(head.GetData(), 0, HEAD_SIZE);
        file.Read(head.GetData(), static_cast<UINT>(length < HEAD_SIZE ? length : HEAD_SIZE));
        file.Seek(0, CFile::begin);

        // The whole buffer is identified, read or not: its tail is zero.
        CByteArray loaded;
        // LoadBlock's answer is not needed: SetInfoData judges what was loaded, and an empty array
        // gives 1.
        if (CImageInfoReader* r = ReaderOfKind(Identify(head.GetData(), HEAD_SIZE)))
            r->LoadBlock(loaded, file);
        file.Close();
        return SetInfoData(loaded.GetData(), loaded.GetSize()) ? 2 : 1;
    } catch (CException* e) {
        // MFC throws exceptions by pointer, and the catcher must release them.
        e->Delete();
    } catch (...) {
    }
    return 0;
}
