// The picture editor's undo and redo store. It keeps at most 11 records,
// newest first: a record either carries a whole picture (a base: the
// opened picture or a filter's result) or describes a light operation on
// the state before it (a selection, a floating picture, a text, a move of
// one of these, a cut or lift of a selection, the removal of a floating
// object). A state is rebuilt by copying the nearest older base and
// replaying the records after it. Filter results live in memory-mapped
// temporary files.
#ifndef PHOTO_HISTORY_H
#define PHOTO_HISTORY_H

#include <dibroutines.h>
#include <list>

#define HRF_BASE      0x001
#define HRF_SELECTION 0x002
#define HRF_FLOAT     0x004
#define HRF_TEXT      0x008
#define HRF_CUT       0x010
#define HRF_LIFT      0x020
#define HRF_MOVED     0x100
#define HRF_TEXTEDIT  0x200

// What the history shows its states on: the edit view and the Undo and
// Redo buttons (the picture editor frame forwards these).
class IHistoryView {
public:
    virtual ~IHistoryView() {}
    // Takes the picture; 0 when it is NULL (the view then reports the last
    // error and closes the editor).
    virtual int SetImage(HBITMAP hImage, BOOL bRedraw) = 0;
    // Takes the region (NULL: no selection).
    virtual void SetSelectionRegion(HRGN hRgn, BOOL bNotify) = 0;
    // Takes the floating picture (NULL: nothing floats).
    virtual int SetFloatingPicture(CFloatPicture* pFloat, BOOL bNotify) = 0;
    // Takes the text object (NULL: no text floats).
    virtual void SetTextObject(_tagFltTextInfo* pText, BOOL bNotify) = 0;
    virtual void EnableUndo(BOOL bEnable) = 0;
    virtual void EnableRedo(BOOL bEnable) = 0;
    // Repaints the inside of the view completely.
    virtual void RepaintView() = 0;
    // Shows a picture the history keeps (one of its bases, shown as it is):
    // the view neither changes nor deletes it. The default takes a copy.
    virtual int ShowImage(HBITMAP hImage, BOOL bRedraw) { return SetImage(DibDuplicate(hImage), bRedraw); }
    // The history is about to delete hImage: a view that shows it lets it
    // go, keeping a copy on screen when bKeepShown.
    virtual void LoseImage(HBITMAP hImage, BOOL bKeepShown) {}
};

typedef std::list<HBITMAP> BasePool;
typedef std::list<HRGN> RegionPool;
typedef std::list<CFloatPicture*> FloatPool;
typedef std::list<_tagFltTextInfo*> TextPool;

template <class Pool>
struct tagPoolRef {
    typename Pool::iterator node;
    BOOL bSet = FALSE;
    BOOL bOwn = FALSE;
};

struct tagHistoryRecord {
    DWORD dwFlags = 0;
    tagPoolRef<BasePool> base;
    tagPoolRef<RegionPool> region;
    tagPoolRef<FloatPool> floating;
    tagPoolRef<TextPool> text;
    int nOffsetX = 0, nOffsetY = 0;
    UINT nFilterKind = 0;
    DWORD dwPending = 0;
    BOOL bActive = FALSE;
    BOOL bRemoved = FALSE;
};

class CEditHistory;

class CHistoryEntry {
public:
    explicit CHistoryEntry(tagHistoryRecord* pRecord) : m_pRecord(pRecord) {}
    virtual ~CHistoryEntry() { delete m_pRecord; }
    // Frees what the record owns and clears it.
    virtual void Release(CEditHistory* pHistory);
    tagHistoryRecord* m_pRecord;
};

class CFileHistoryEntry : public CHistoryEntry {
public:
    explicit CFileHistoryEntry(tagHistoryRecord* pRecord) : CHistoryEntry(pRecord) {}
    ~CFileHistoryEntry() override { m_file.Release(); }
    void Release(CEditHistory* pHistory) override;
    virtual BOOL Store(HBITMAP hImage) { return m_file.Store(hImage); }
    CMappedDibFile m_file;
};

// A node of the history: the entry of one state.
typedef CHistoryEntry* HISTNODE;

class CEditHistory {
public:
    CEditHistory();
    ~CEditHistory();

    // Forgets every state; with a picture (taken over) starts anew on it.
    void Reset(IHistoryView* pOwner, HBITMAP hImage);
    BOOL CanUndo() const;
    BOOL CanRedo() const;
    int IsChanged() const;
    BOOL IsFilterApplied(UINT nKind) const;
    HISTNODE Undo();
    HISTNODE Redo();

    // The caller keeps the picture it passes.
    HISTNODE AddFilterResult(HBITMAP hImage, UINT nKind);
    // Takes the region's handle over (the CRgn is detached).
    HISTNODE AddSelection(CRgn* pRgn);
    HISTNODE AddFloatingPicture(CFloatPicture* pFloat);
    HISTNODE AddText(_tagFltTextInfo* pText);
    HISTNODE MoveFloating(HISTNODE node, int dx, int dy);
    HISTNODE RemoveFloating(HISTNODE node);
    HISTNODE ReplaceText(const _tagFltTextInfo* pText, HISTNODE node);
    HISTNODE AddEmpty();
    HISTNODE MarkCut(HISTNODE node, BOOL bNoFloating);
    HISTNODE MarkLift(HISTNODE node);
    // Takes back the cut mark of the current record (a plain drag that
    // moved nothing), so that the pixels stay where they were.
    void UnmarkCut(HISTNODE node);

    // The picture of the current state when that state is a base alone
    // (the history keeps it: the caller neither changes nor deletes it),
    // else NULL.
    HBITMAP PeekCurrentImage();
    // The current state becomes the only one, as Reset with a copy of its
    // picture would make it, without the copy: the view goes on showing
    // the same picture. Only for a state PeekCurrentImage gives; FALSE
    // (nothing changed) for any other.
    BOOL Rebase();

    // Pictures returned belong to the caller.
    HBITMAP GetCurrentImage();
    HBITMAP GetDisplayImage();
    HBITMAP GetFloatingPicture(CRgn* pRgn);
    int GetSelectionRegion(CRgn* pRgn);

    HISTNODE GetCurrent() const { return m_current; }
    int GetCount() const { return (int)m_entries.size(); }
    DWORD GetStateFlags() const { return m_dwState; }

    // Used by the entries when they are released: the view lets the
    // picture go before it is deleted.
    void LosingBase(HBITMAP hImage);
    BasePool m_bases;
    RegionPool m_regions;
    FloatPool m_floats;
    TextPool m_texts;

private:
    IHistoryView* m_pOwner;
    std::list<HISTNODE> m_entries;   // front: newest
    HISTNODE m_current;
    DWORD m_dwState;
    int m_nFilterCount[100];
    BOOL m_bKeepShown;      // a base lost goes on being shown (FALSE while resetting)

    HISTNODE Add(HISTNODE entry);
    HISTNODE AddRecord(tagHistoryRecord* rec);
    int Restore(HISTNODE node, BOOL bFull);
    HBITMAP Compose(HISTNODE node, BOOL bIncludeCut);
    HBITMAP ComposeWithText(HISTNODE node);
    // The node's place and its base's (the first record at or older than
    // it that has one); FALSE when there is no picture to start from.
    BOOL FindBase(HISTNODE node, std::list<HISTNODE>::iterator* at, std::list<HISTNODE>::iterator* base);
    // The base that Compose would copy unchanged, else NULL.
    HBITMAP SharedBase(HISTNODE node, BOOL bIncludeCut);
    // An exception of the class library or a failed allocation while
    // composing gives NULL with ERROR_OUTOFMEMORY (unless a step set its own
    // code); the view then shows the error box.
    HBITMAP ComposeUpTo(HISTNODE node, BOOL bIncludeNode, BOOL bIncludeCut);
    HBITMAP ComposeSteps(HISTNODE node, BOOL bIncludeNode, BOOL bIncludeCut);
    HBITMAP FlattenSteps(HISTNODE node);
    HBITMAP FloatingSteps(HISTNODE node, CRgn* pRgn);
    BOOL ApplyRecord(HBITMAP hImage, HISTNODE node);
    HBITMAP Flatten(HISTNODE node);
    HBITMAP GetFloatingPictureAt(HISTNODE node, CRgn* pRgn);
    std::list<HISTNODE>::iterator Find(HISTNODE node);
    void CountKind(UINT kind, int step);
    void FreeAll();
};

// A copy of a text object.
_tagFltTextInfo* CopyTextObject(const _tagFltTextInfo* pText);

#endif
