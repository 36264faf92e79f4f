/*
 * Keeps the edits of a picture as a list of records, newest at the front; m_current marks the
 * state in view, and the entries before it can be redone. A state is rarely stored as a finished
 * picture: the nearest base bitmap at or behind it is copied and the records in between are
 * replayed on the copy. Bitmaps, regions, floating pictures and texts sit in pool lists. Records
 * point into these lists and may share an item, which the record with bOwn set frees. New records
 * go through Add, and Add, Undo and Redo end in Restore, which hands the state to the view.
 */
#include "history.h"
#include <new>
#include <string.h>

_tagFltTextInfo* CopyTextObject(const _tagFltTextInfo* pText)
{
    if (!pText)
        return nullptr;
    // The caller owns the copy. Null means either that there was no text to copy or that memory
    // ran out.
    _tagFltTextInfo* copy = new (std::nothrow) _tagFltTextInfo;
    if (copy) {
        copy->strText = pText->strText;
        copy->lfFont = pText->lfFont;
        copy->crText = pText->crText;
        copy->rcText = pText->rcText;
    }
    return copy;
}

namespace {

// A picture deleted when the holder goes, unless released: composing steps
// that an exception leaves keep nothing.
struct OwnedPicture {
    HBITMAP h;
    explicit OwnedPicture(HBITMAP bmp) : h(bmp) {}
    ~OwnedPicture()
    {
        if (h)
            ::DeleteObject(h);
    }
    HBITMAP Release()
    {
        HBITMAP r = h;
        h = nullptr;
        return r;
    }
};

// A step that ends without a picture and without a reason ran out of
// memory (an object it needed could not be made).
template <class Step>
HBITMAP Guarded(Step step)
{
    ::SetLastError(0);
    try {
        HBITMAP pic = step();
        if (!pic && !::GetLastError())
            ::SetLastError(ERROR_OUTOFMEMORY);
        return pic;
    } catch (CException* e) {
        // MFC exceptions are thrown as pointers and have to be freed through their own Delete.
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    // A reason set before the throw is kept; only a missing one becomes out of memory.
    if (!::GetLastError())
        ::SetLastError(ERROR_OUTOFMEMORY);
    return nullptr;
}


HRGN CopyRegion(HRGN from, int dx, int dy)
{
    if (!from)
        return nullptr;
    // The combine needs an existing target region, so an empty one is made first. The caller owns
    // the returned handle.
    HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(copy, from, nullptr, RGN_COPY);
    if (dx || dy)
        ::OffsetRgn(copy, dx, dy);
    return copy;
}

bool Moved(const tagHistoryRecord* r) { return (r->dwFlags & HRF_MOVED) != 0; }

}  // namespace

// --- entries ---------------------------------------------------------------------------

void CHistoryEntry::Release(CEditHistory* h)
{
    // Frees only what this record owns, because a move or removal shares its list item with the
    // record it came from. Erasing the item makes the iterators of the other sharers invalid, so
    // exactly one record may have bOwn set when its entry is released.
    tagHistoryRecord* r = m_pRecord;
    if (!r)
        return;
    if (r->base.bSet && r->base.bOwn) {
        // The view may be showing this very bitmap, so it is told while the handle still exists.
        h->LosingBase(*r->base.node);
        ::DeleteObject(*r->base.node);
        h->m_bases.erase(r->base.node);
    }
    if (r->region.bSet && r->region.bOwn) {
        ::DeleteObject(*r->region.node);
        h->m_regions.erase(r->region.node);
    }
    if (r->floating.bSet && r->floating.bOwn) {
        delete *r->floating.node;
        h->m_floats.erase(r->floating.node);
    }
    if (r->text.bSet && r->text.bOwn) {
        delete *r->text.node;
        h->m_texts.erase(r->text.node);
    }
    *r = tagHistoryRecord();
}

void CFileHistoryEntry::Release(CEditHistory* h)
{
    tagHistoryRecord* r = m_pRecord;
    if (r && r->base.bSet && r->base.bOwn) {
        // The picture is the file's; unmapping deletes it.
        h->LosingBase(*r->base.node);
        m_file.Unmap();
        h->m_bases.erase(r->base.node);
        // With bSet cleared, the general Release below skips the base and does not delete the
        // unmapped bitmap a second time. It still frees the other items.
        r->base.bSet = FALSE;
    }
    CHistoryEntry::Release(h);
}

// --- history ---------------------------------------------------------------------------

CEditHistory::CEditHistory() : m_pOwner(nullptr), m_current(nullptr), m_dwState(0), m_bKeepShown(TRUE)
{
    memset(m_nFilterCount, 0, sizeof m_nFilterCount);
}

CEditHistory::~CEditHistory()
{
    if (!m_entries.empty())
        Reset(nullptr, nullptr);
    FreeAll();
}

void CEditHistory::FreeAll()
{
    // Entries go first: their Release takes owned items out of the pools, and file-backed bitmaps
    // are unmapped there. The loops that follow then meet only items that no record owned.
    for (HISTNODE e : m_entries) {
        e->Release(this);
        delete e;
    }
    m_entries.clear();
    for (HBITMAP b : m_bases) {
        LosingBase(b);
        ::DeleteObject(b);
    }
    for (HRGN r : m_regions)
        ::DeleteObject(r);
    for (CFloatPicture* f : m_floats)
        delete f;
    for (_tagFltTextInfo* t : m_texts)
        delete t;
    m_bases.clear();
    m_regions.clear();
    m_floats.clear();
    m_texts.clear();
    m_current = nullptr;
}

void CEditHistory::LosingBase(HBITMAP hImage)
{
    if (m_pOwner && hImage)
        m_pOwner->LoseImage(hImage, m_bKeepShown);
}

void CEditHistory::Reset(IHistoryView* pOwner, HBITMAP hImage)
{
    // The view that showed the old states lets their pictures go.
    m_bKeepShown = FALSE;
    FreeAll();
    m_bKeepShown = TRUE;
    // Set only after FreeAll, so that the previous owner is the one told about the lost pictures.
    m_pOwner = pOwner;
    if (m_pOwner) {
        m_pOwner->EnableUndo(FALSE);
        m_pOwner->EnableRedo(FALSE);
    }
    memset(m_nFilterCount, 0, sizeof m_nFilterCount);
    if (hImage) {
        tagHistoryRecord* rec = new tagHistoryRecord;
        rec->dwFlags = HRF_BASE;
        // The history takes the bitmap over; from here on the entry's Release deletes it.
        rec->base.node = m_bases.insert(m_bases.end(), hImage);
        rec->base.bSet = rec->base.bOwn = TRUE;
        Add(new CHistoryEntry(rec));
    }
    // Must follow Add, which sets bit 1. Otherwise a freshly loaded picture would already carry
    // the mark of an edit.
    m_dwState = 0;
}

std::list<HISTNODE>::iterator CEditHistory::Find(HISTNODE node)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (*it == node)
            return it;
    return m_entries.end();
}

BOOL CEditHistory::CanUndo() const
{
    // The oldest entry is at the back and has nothing behind it to return to.
    return m_current && !m_entries.empty() && m_current != m_entries.back();
}

BOOL CEditHistory::CanRedo() const
{
    return !m_entries.empty() && m_current != m_entries.front();
}

int CEditHistory::IsChanged() const
{
    if (m_dwState == 0)
        return 0;
    // Bit 2 says that the oldest state has been dropped, so undoing can no longer reach the
    // starting picture. Without it, one edit followed by one undo leaves bit 1 set but CanUndo
    // false, and the picture counts as unchanged.
    if ((m_dwState & 2) || !(m_dwState & 1))
        return 1;
    return CanUndo() ? 1 : 0;
}

BOOL CEditHistory::IsFilterApplied(UINT nKind) const
{
    return nKind < 100 && m_nFilterCount[nKind] != 0;
}

void CEditHistory::CountKind(UINT kind, int step)
{
    // Kind 0 stands for a record without a filter, and the upper limit keeps the index inside the
    // counter table.
    if (kind != 0 && kind < 100)
        m_nFilterCount[kind] += step;
}

HISTNODE CEditHistory::Add(HISTNODE entry)
{
    m_dwState |= 1;
    bool dropped = false;
    // A new edit ends the redo branch. Undo has already handed a shared floating object back to
    // the older record, so releasing the newer one here does not delete it.
    while (!m_entries.empty() && m_entries.front() != m_current) {
        HISTNODE head = m_entries.front();
        head->Release(this);
        delete head;
        m_entries.pop_front();
        dropped = true;
    }
    if (dropped && m_pOwner)
        m_pOwner->EnableRedo(FALSE);
    // Tested before the new entry goes in, so the list holds at most 11 entries, which is 10 undo
    // steps. The starting picture and 10 edits fit; the 11th edit drops the starting picture.
    if (m_entries.size() > 10) {
        HISTNODE tail = m_entries.back();
        HISTNODE before = *std::prev(m_entries.end(), 2);
        tagHistoryRecord* p = before->m_pRecord;
        // Later records are replayed from the nearest older base, which may be the tail's. Before
        // the tail goes, its finished picture therefore becomes the base of its successor, unless
        // that one already has a base.
        if (!(p->dwFlags & HRF_BASE)) {
            HBITMAP flat = Flatten(tail);
            if (flat) {
                p->dwFlags |= HRF_BASE;
                p->base.node = m_bases.insert(m_bases.end(), flat);
                p->base.bSet = p->base.bOwn = TRUE;
            }
        }
        tail->Release(this);
        delete tail;
        m_entries.pop_back();
        m_dwState |= 2;
    }
    m_entries.push_front(entry);
    m_current = entry;
    if (CanUndo() && m_pOwner)
        m_pOwner->EnableUndo(TRUE);
    // Not a full restore: a new selection or floating picture lies over a picture that the view
    // already shows.
    Restore(m_current, FALSE);
    return m_current;
}

HISTNODE CEditHistory::AddRecord(tagHistoryRecord* rec)
{
    // The record passes to the entry; when no entry can be made it is deleted here, so callers
    // never free it.
    CHistoryEntry* entry = new (std::nothrow) CHistoryEntry(rec);
    if (!entry) {
        delete rec;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return Add(entry);
}

HISTNODE CEditHistory::Undo()
{
    if (!CanUndo())
        return nullptr;
    auto it = Find(m_current);
    tagHistoryRecord* u = m_current->m_pRecord;
    m_current = *std::next(it);
    tagHistoryRecord* c = m_current->m_pRecord;
    CountKind(u->nFilterKind, -1);
    // A move or text edit that is undone must stop painting and give up its object, which the
    // older record takes back below.
    if (u->dwFlags & (HRF_MOVED | HRF_TEXTEDIT)) {
        u->bActive = FALSE;
        u->floating.bOwn = FALSE;
        u->text.bOwn = FALSE;
    }
    if (c->dwFlags & (HRF_FLOAT | HRF_TEXT)) {
        c->bActive = TRUE;
        // Ownership returns only when both records point at the same list item. Without this the
        // object would have no owner once the undone entry is dropped.
        if ((u->dwFlags & HRF_FLOAT) && c->floating.bSet && u->floating.bSet && c->floating.node == u->floating.node)
            c->floating.bOwn = TRUE;
        if ((u->dwFlags & HRF_TEXT) && c->text.bSet && (u->dwFlags & HRF_MOVED) && u->text.bSet &&
            c->text.node == u->text.node)
            c->text.bOwn = TRUE;
    }
    // The older state is shown as it was before its pixels were cut or lifted. dwPending still
    // holds the mark, and Redo puts it back from there.
    c->dwFlags &= ~(HRF_CUT | HRF_LIFT);
    if (!Restore(m_current, TRUE))
        return nullptr;
    if (m_pOwner) {
        m_pOwner->EnableRedo(TRUE);
        if (!CanUndo())
            m_pOwner->EnableUndo(FALSE);
    }
    return m_current;
}

HISTNODE CEditHistory::Redo()
{
    if (!CanRedo())
        return nullptr;
    tagHistoryRecord* l = nullptr;
    if (!m_current) {
        m_current = m_entries.back();
    } else {
        l = m_current->m_pRecord;
        m_current = *std::prev(Find(m_current));
    }
    tagHistoryRecord* n = m_current->m_pRecord;
    // Leaving a floating object: it is switched off first, and the branches below decide whether
    // the next record carries it on or it stays painted where it is.
    if (l && (l->dwFlags & (HRF_FLOAT | HRF_TEXT))) {
        l->bActive = FALSE;
        l->floating.bOwn = FALSE;
        l->text.bOwn = FALSE;
    }
    if (l)
        l->dwFlags |= l->dwPending;
    // Keeps IsFilterApplied in step with the state shown, the reverse of the count in Undo.
    CountKind(n->nFilterKind, 1);
    if (n->dwFlags & (HRF_MOVED | HRF_TEXTEDIT)) {
        n->bActive = TRUE;
        if (n->dwFlags & HRF_MOVED) {
            n->floating.bOwn = n->floating.bSet;
            n->text.bOwn = n->text.bSet;
        }
    } else if (l && (l->dwFlags & (HRF_FLOAT | HRF_TEXT))) {
        // The next record neither moves nor edits the object, so it was settled at this place.
        // Active again, it is painted whenever newer states are replayed.
        l->bActive = TRUE;
    }
    if (!Restore(m_current, TRUE))
        return nullptr;
    if (m_pOwner) {
        m_pOwner->EnableUndo(TRUE);
        if (!CanRedo())
            m_pOwner->EnableRedo(FALSE);
    }
    return m_current;
}

int CEditHistory::Restore(HISTNODE node, BOOL bFull)
{
    if (!node || !m_pOwner)
        return 0;
    tagHistoryRecord* r = node->m_pRecord;
    // Text is shown already painted into the picture, so even a partial restore has to compose a
    // new bitmap.
    if (r->dwFlags & HRF_TEXT) {
        if (!m_pOwner->SetImage(ComposeWithText(node), FALSE))
            return 0;
    } else if (bFull || (r->dwFlags & HRF_BASE) || r->dwFlags == 0 || r->bRemoved) {
        // When replay would paint nothing, the view is lent the history's own bitmap through
        // ShowImage. Otherwise Compose makes a new one, which goes to the view through SetImage.
        HBITMAP shared = SharedBase(node, !bFull);
        if (!(shared ? m_pOwner->ShowImage(shared, !bFull) : m_pOwner->SetImage(Compose(node, !bFull), !bFull)))
            return 0;
        // A picture shown with its redraw and nothing laid over it is
        // painted already.
        if (!bFull && !(r->dwFlags & (HRF_SELECTION | HRF_FLOAT | HRF_TEXT)))
            return 1;
    }
    // Stored regions and objects keep their first position; only moved records carry an offset,
    // and it is applied to the copies made for the view.
    int dx = Moved(r) ? r->nOffsetX : 0, dy = Moved(r) ? r->nOffsetY : 0;
    if (r->dwFlags & HRF_SELECTION)
        m_pOwner->SetSelectionRegion(r->region.bSet ? CopyRegion(*r->region.node, dx, dy) : nullptr, !bFull);
    if (r->dwFlags & HRF_FLOAT) {
        CFloatPicture* fp = nullptr;
        if (r->floating.bSet && !r->bRemoved) {
            CFloatPicture* from = *r->floating.node;
            // The view gets its own copy, so whatever it does with its floating picture leaves the
            // history's pixels alone.
            HBITMAP copy = DibDuplicate(from->m_hImage);
            if (!copy)
                return 0;
            fp = new CFloatPicture(copy, CopyRegion((HRGN)from->m_rgn.GetSafeHandle(), dx, dy));
        }
        m_pOwner->SetFloatingPicture(fp, !bFull);
    }
    if (r->dwFlags & HRF_TEXT) {
        _tagFltTextInfo* text = nullptr;
        if (r->text.bSet && !r->bRemoved) {
            text = CopyTextObject(*r->text.node);
            if (text)
                OffsetRect(&text->rcText, dx, dy);
        }
        m_pOwner->SetTextObject(text, !bFull);
    }
    m_pOwner->RepaintView();
    return 1;
}

BOOL CEditHistory::ApplyRecord(HBITMAP hImage, HISTNODE node)
{
    tagHistoryRecord* r = node->m_pRecord;
    // The cases that follow paint a cut as black, or an active floating picture or text at its
    // offset. Selections, empty records and inactive objects leave the pixels as they are and
    // still count as success.
    POINT off = {Moved(r) ? r->nOffsetX : 0, Moved(r) ? r->nOffsetY : 0};
    if (r->dwFlags & HRF_CUT) {
        if (!r->region.bSet)
            return FALSE;
        DibFillRegion(hImage, CRgn::FromHandle(*r->region.node), RGB(0, 0, 0));
    } else if ((r->dwFlags & HRF_FLOAT) && !r->bRemoved && r->bActive) {
        if (!r->floating.bSet)
            return FALSE;
        CDC* dc = DibOpenMemoryDC(hImage);
        if (!dc)
            return FALSE;
        DrawFloatingPicture(dc, *r->floating.node, &off);
        DibCloseMemoryDC(dc);
    } else if ((r->dwFlags & HRF_TEXT) && !r->bRemoved && r->bActive) {
        if (!r->text.bSet)
            return FALSE;
        CDC* dc = DibOpenMemoryDC(hImage);
        if (!dc)
            return FALSE;
        DrawTextObject(dc, *r->text.node, &off);
        DibCloseMemoryDC(dc);
    }
    return TRUE;
}

HBITMAP CEditHistory::ComposeUpTo(HISTNODE node, BOOL bIncludeNode, BOOL bIncludeCut)
{
    return Guarded([&] { return ComposeSteps(node, bIncludeNode, bIncludeCut); });
}

BOOL CEditHistory::FindBase(HISTNODE node, std::list<HISTNODE>::iterator* at, std::list<HISTNODE>::iterator* base)
{
    if (!node || m_bases.empty())
        return FALSE;
    *at = Find(node);
    if (*at == m_entries.end())
        return FALSE;
    // The base: the first record at or older than the node that has one.
    auto b = *at;
    // The walk stops at the oldest entry even if that has no base flag, so the bSet test at the
    // end decides whether there is a base.
    while (!((*b)->m_pRecord->dwFlags & HRF_BASE) && std::next(b) != m_entries.end())
        ++b;
    *base = b;
    return (*b)->m_pRecord->base.bSet;
}

HBITMAP CEditHistory::ComposeSteps(HISTNODE node, BOOL bIncludeNode, BOOL bIncludeCut)
{
    std::list<HISTNODE>::iterator at, b;
    if (!FindBase(node, &at, &b))
        return nullptr;
    tagHistoryRecord* base = (*b)->m_pRecord;
    // Replay paints on a duplicate, since the base also serves other states and may be on show in
    // the view.
    OwnedPicture pic(DibDuplicate(*base->base.node));
    if (!pic.h)
        return nullptr;
    // Replay from the base toward the node, old to new.
    for (auto it = b; it != at; --it)
        if (!ApplyRecord(pic.h, *it))
            return nullptr;
    // The loop stopped short of the node. Its own paint is added here only on request, so that a
    // floating picture can be left out and drawn separately by the view. With bIncludeCut alone,
    // just the black hole of a cut is filled in.
    tagHistoryRecord* r = node->m_pRecord;
    if (bIncludeNode && b != at) {
        if (!ApplyRecord(pic.h, node))
            return nullptr;
    } else if (bIncludeNode && b == at && (r->dwFlags & (HRF_FLOAT | HRF_TEXT | HRF_CUT))) {
        ApplyRecord(pic.h, node);
    } else if (bIncludeCut && (r->dwFlags & HRF_CUT) && r->region.bSet) {
        DibFillRegion(pic.h, CRgn::FromHandle(*r->region.node), RGB(0, 0, 0));
    }
    return pic.Release();
}

namespace {

// A record replayed on its base changes its pixels.
bool PaintsOnBase(const tagHistoryRecord* r)
{
    // Must match the painting conditions in ApplyRecord. If a painting record were missed here,
    // SharedBase would lend a bitmap without that paint.
    return (r->dwFlags & HRF_CUT) || ((r->dwFlags & (HRF_FLOAT | HRF_TEXT)) && !r->bRemoved && r->bActive);
}

}  // namespace

HBITMAP CEditHistory::SharedBase(HISTNODE node, BOOL bIncludeCut)
{
    std::list<HISTNODE>::iterator at, b;
    if (!FindBase(node, &at, &b))
        return nullptr;
    tagHistoryRecord* base = (*b)->m_pRecord;
    for (auto it = b; it != at; --it)
        if (PaintsOnBase((*it)->m_pRecord))
            return nullptr;
    tagHistoryRecord* r = node->m_pRecord;
    // The cut's hole has to be painted, which would spoil the shared base, so the caller must
    // compose a copy.
    if (bIncludeCut && (r->dwFlags & HRF_CUT) && r->region.bSet)
        return nullptr;
    return *base->base.node;
}

HBITMAP CEditHistory::PeekCurrentImage()
{
    // A state that is its base alone: GetCurrentImage would copy the base.
    if (!m_current)
        return nullptr;
    tagHistoryRecord* r = m_current->m_pRecord;
    // The flags must equal HRF_BASE exactly; any further state needs composing. The returned
    // handle still belongs to the history, unlike that of GetCurrentImage, and null tells the
    // caller to use that method.
    if (r->dwFlags != HRF_BASE || !r->base.bSet || r->region.bSet || r->floating.bSet || r->text.bSet ||
        r->bRemoved)
        return nullptr;
    return *r->base.node;
}

BOOL CEditHistory::Rebase()
{
    // Works only when the current state is a base alone, because it must survive without any of
    // the other entries.
    HBITMAP shown = PeekCurrentImage();
    if (!shown)
        return FALSE;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (*it == m_current) {
            ++it;
            continue;
        }
        (*it)->Release(this);
        delete *it;
        // erase returns the next entry, so the loop does not advance again.
        it = m_entries.erase(it);
    }
    // The record as Reset makes it for its picture.
    tagHistoryRecord* r = m_current->m_pRecord;
    r->nFilterKind = 0;
    r->dwPending = 0;
    r->bActive = FALSE;
    r->nOffsetX = r->nOffsetY = 0;
    memset(m_nFilterCount, 0, sizeof m_nFilterCount);
    // Together with the single remaining entry this makes IsChanged, CanUndo and CanRedo all
    // report nothing, as after Reset.
    m_dwState = 0;
    if (m_pOwner) {
        m_pOwner->EnableUndo(FALSE);
        m_pOwner->EnableRedo(FALSE);
        m_pOwner->ShowImage(shown, FALSE);
    }
    return TRUE;
}

HBITMAP CEditHistory::Compose(HISTNODE node, BOOL bIncludeCut)
{
    return ComposeUpTo(node, FALSE, bIncludeCut);
}

HBITMAP CEditHistory::ComposeWithText(HISTNODE node)
{
    return ComposeUpTo(node, TRUE, FALSE);
}

HBITMAP CEditHistory::Flatten(HISTNODE node)
{
    return Guarded([&] { return FlattenSteps(node); });
}

HBITMAP CEditHistory::FlattenSteps(HISTNODE node)
{
    OwnedPicture pic(Compose(node, TRUE));
    // A cut is finished at this point. Going on would fetch the cut pixels as a floating picture
    // and draw them back into the hole.
    if (!pic.h || (node->m_pRecord->dwFlags & HRF_CUT))
        return pic.Release();
    CRgn rgn;
    HBITMAP floating = GetFloatingPictureAt(node, &rgn);
    if (floating) {
        CFloatPicture fp(floating, (HRGN)rgn.Detach());
        CDC* dc = DibOpenMemoryDC(pic.h);
        if (!dc)
            return nullptr;
        DrawFloatingPicture(dc, &fp, nullptr);
        DibCloseMemoryDC(dc);
    }
    return pic.Release();
}

HBITMAP CEditHistory::GetFloatingPictureAt(HISTNODE node, CRgn* pRgn)
{
    return Guarded([&] { return FloatingSteps(node, pRgn); });
}

HBITMAP CEditHistory::FloatingSteps(HISTNODE node, CRgn* pRgn)
{
    // The region is emptied first, so early failures leave the caller no stale outline. On success
    // the caller owns both the bitmap and the region.
    pRgn->DeleteObject();
    if (!node)
        return nullptr;
    tagHistoryRecord* r = node->m_pRecord;
    if (r->bRemoved)
        return nullptr;
    HBITMAP pic = nullptr;
    if (r->dwFlags & HRF_FLOAT) {
        if (!r->bActive || !r->floating.bSet)
            return nullptr;
        CFloatPicture* fp = *r->floating.node;
        OwnedPicture copy(DibDuplicate(fp->m_hImage));
        if (!copy.h)
            return nullptr;
        pRgn->Attach(CopyRegion((HRGN)fp->m_rgn.GetSafeHandle(), 0, 0));
        pic = copy.Release();
    } else if (r->dwFlags & HRF_TEXT) {
        if (!r->bActive || !r->text.bSet)
            return nullptr;
        const _tagFltTextInfo* text = *r->text.node;
        pRgn->CreateRectRgnIndirect(&text->rcText);
        OwnedPicture under(Compose(node, FALSE));
        OwnedPicture box(under.h ? DibCopyRegionBox(under.h, pRgn) : nullptr);
        if (!box.h)
            return nullptr;
        CDC* dc = DibOpenMemoryDC(box.h);
        if (dc) {
            // Shifts the text so that its box starts at 0, 0 of the small bitmap: a box at 40, 30
            // gives an offset of -40, -30.
            POINT off = {-text->rcText.left, -text->rcText.top};
            DrawTextObject(dc, text, &off);
            DibCloseMemoryDC(dc);
        }
        pic = box.Release();
    } else if (r->dwFlags & (HRF_CUT | HRF_LIFT)) {
        if (!r->region.bSet)
            return nullptr;
        pRgn->Attach(CopyRegion(*r->region.node, 0, 0));
        // Composed without the cut, so the pixels taken are the original ones and not the black
        // fill.
        OwnedPicture under(Compose(node, FALSE));
        pic = under.h ? DibCopyRegionBox(under.h, pRgn) : nullptr;
        if (!pic)
            return nullptr;
    } else {
        return nullptr;
    }
    if (Moved(r))
        pRgn->OffsetRgn(r->nOffsetX, r->nOffsetY);
    return pic;
}

HBITMAP CEditHistory::GetCurrentImage() { return m_current ? Flatten(m_current) : nullptr; }

HBITMAP CEditHistory::GetDisplayImage()
{
    if (!m_current)
        return nullptr;
    if (m_current->m_pRecord->dwFlags & HRF_TEXT)
        return ComposeWithText(m_current);
    // The hole of a cut is included but a floating picture is not, since the view lays that over
    // the picture itself.
    return Compose(m_current, TRUE);
}

HBITMAP CEditHistory::GetFloatingPicture(CRgn* pRgn) { return GetFloatingPictureAt(m_current, pRgn); }

int CEditHistory::GetSelectionRegion(CRgn* pRgn)
{
    pRgn->DeleteObject();
    // The caller gets a valid region in any case. A state without a selection returns 1 with an
    // empty region, so callers have to test the box and not just the result.
    pRgn->CreateRectRgn(0, 0, 0, 0);
    if (!m_current)
        return 0;
    tagHistoryRecord* r = m_current->m_pRecord;
    if (r->dwFlags & HRF_SELECTION) {
        if (!r->region.bSet)
            return 0;
        pRgn->CombineRgn(CRgn::FromHandle(*r->region.node), nullptr, RGN_COPY);
    } else if (r->dwFlags & HRF_FLOAT) {
        if (!r->floating.bSet)
            return 0;
        pRgn->CopyRgn(&(*r->floating.node)->m_rgn);
    } else if (r->dwFlags & HRF_TEXT) {
        if (!r->text.bSet)
            return 0;
        pRgn->SetRectRgn(&(*r->text.node)->rcText);
    } else {
        return 1;
    }
    if (Moved(r))
        pRgn->OffsetRgn(r->nOffsetX, r->nOffsetY);
    return 1;
}

// --- recording -------------------------------------------------------------------------

HISTNODE CEditHistory::AddFilterResult(HBITMAP hImage, UINT nKind)
{
    // The bitmap stays the caller's: the history keeps either a version mapped from a file or,
    // failing that, a duplicate.
    if (!hImage)
        return nullptr;
    tagHistoryRecord* rec = new tagHistoryRecord;
    rec->dwFlags = HRF_BASE;
    rec->nFilterKind = nKind;
    rec->bActive = TRUE;
    CFileHistoryEntry* file = new CFileHistoryEntry(rec);
    HBITMAP mapped = file->Store(hImage) ? file->m_file.Map() : nullptr;
    CHistoryEntry* entry = file;
    if (!mapped) {
        // The record is detached before the file entry is deleted, because the plain entry made
        // below goes on using it.
        file->m_pRecord = nullptr;
        delete file;
        HBITMAP copy = DibDuplicate(hImage);
        if (!copy) {
            delete rec;
            return nullptr;
        }
        mapped = copy;
        entry = new CHistoryEntry(rec);
    }
    rec->base.node = m_bases.insert(m_bases.end(), mapped);
    rec->base.bSet = rec->base.bOwn = TRUE;
    CountKind(nKind, 1);
    return Add(entry);
}

HISTNODE CEditHistory::AddSelection(CRgn* pRgn)
{
    if (!pRgn || !pRgn->GetSafeHandle())
        return nullptr;
    tagHistoryRecord* rec = new tagHistoryRecord;
    rec->dwFlags = HRF_SELECTION;
    // Detach moves the handle into the history and leaves the caller's CRgn empty.
    rec->region.node = m_regions.insert(m_regions.end(), (HRGN)pRgn->Detach());
    rec->region.bSet = rec->region.bOwn = TRUE;
    rec->bActive = TRUE;
    return AddRecord(rec);
}

HISTNODE CEditHistory::AddFloatingPicture(CFloatPicture* pFloat)
{
    if (!pFloat)
        return nullptr;
    tagHistoryRecord* rec = new tagHistoryRecord;
    rec->dwFlags = HRF_FLOAT;
    // The floating picture now belongs to the history, so the caller must not delete it.
    rec->floating.node = m_floats.insert(m_floats.end(), pFloat);
    rec->floating.bSet = rec->floating.bOwn = TRUE;
    rec->bActive = TRUE;
    return AddRecord(rec);
}

HISTNODE CEditHistory::AddText(_tagFltTextInfo* pText)
{
    if (!pText)
        return nullptr;
    tagHistoryRecord* rec = new tagHistoryRecord;
    rec->dwFlags = HRF_TEXT;
    rec->text.node = m_texts.insert(m_texts.end(), pText);
    rec->text.bSet = rec->text.bOwn = TRUE;
    rec->bActive = TRUE;
    return AddRecord(rec);
}

HISTNODE CEditHistory::MoveFloating(HISTNODE node, int dx, int dy)
{
    if (m_entries.empty() || !node || !node->m_pRecord)
        return nullptr;
    tagHistoryRecord* from = node->m_pRecord;
    // The first move of cut pixels turns them into a floating picture of their own. The cut record
    // stays behind and keeps painting the hole.
    if (from->dwFlags & HRF_CUT) {
        CRgn rgn;
        HBITMAP pic = GetFloatingPictureAt(node, &rgn);
        if (!pic)
            return nullptr;
        rgn.OffsetRgn(dx, dy);
        return AddFloatingPicture(new CFloatPicture(pic, (HRGN)rgn.Detach()));
    }
    if (!(from->dwFlags & (HRF_FLOAT | HRF_TEXT)))
        return nullptr;
    tagHistoryRecord* rec = new tagHistoryRecord;
    rec->dwFlags = (from->dwFlags & (HRF_FLOAT | HRF_TEXT)) | HRF_MOVED;
    // The object is shared, not copied: both records point at the same list item, and ownership
    // moves to the new one.
    rec->floating = from->floating;
    rec->text = from->text;
    rec->floating.bOwn = rec->floating.bSet;
    rec->text.bOwn = rec->text.bSet;
    // Offsets add up from the object's first position: a move by 5, 0 and then by 3, 2 gives a
    // record with 8, 2.
    rec->nOffsetX = dx + (Moved(from) ? from->nOffsetX : 0);
    rec->nOffsetY = dy + (Moved(from) ? from->nOffsetY : 0);
    rec->bActive = TRUE;
    // Only one record may paint the object, or replay would draw it at the old place as well as
    // the new.
    from->bActive = FALSE;
    from->floating.bOwn = FALSE;
    from->text.bOwn = FALSE;
    return AddRecord(rec);
}

HISTNODE CEditHistory::RemoveFloating(HISTNODE node)
{
    if (!node || !node->m_pRecord || !(node->m_pRecord->dwFlags & (HRF_FLOAT | HRF_TEXT)))
        return nullptr;
    tagHistoryRecord* from = node->m_pRecord;
    tagHistoryRecord* rec = new tagHistoryRecord;
    rec->dwFlags = (from->dwFlags & (HRF_FLOAT | HRF_TEXT)) | HRF_MOVED;
    // The removal record keeps the object alive, so Undo can give it back. bRemoved keeps it from
    // being painted or shown.
    rec->floating = from->floating;
    rec->text = from->text;
    rec->floating.bOwn = rec->floating.bSet;
    rec->text.bOwn = rec->text.bSet;
    rec->bActive = TRUE;
    rec->bRemoved = TRUE;
    from->bActive = FALSE;
    from->floating.bOwn = FALSE;
    from->text.bOwn = FALSE;
    return AddRecord(rec);
}

HISTNODE CEditHistory::ReplaceText(const _tagFltTextInfo* pText, HISTNODE node)
{
    // The caller keeps its own text. The old text stays with its record, which is only switched
    // off below so that Undo can return to it.
    _tagFltTextInfo* copy = CopyTextObject(pText);
    if (!copy)
        return nullptr;
    tagHistoryRecord* rec = new tagHistoryRecord;
    rec->dwFlags = HRF_TEXT | HRF_TEXTEDIT;
    rec->text.node = m_texts.insert(m_texts.end(), copy);
    rec->text.bSet = TRUE;
    rec->bActive = TRUE;
    if (node && node->m_pRecord)
        node->m_pRecord->bActive = FALSE;
    return AddRecord(rec);
}

HISTNODE CEditHistory::AddEmpty()
{
    // Nothing is added on the oldest state or on top of another empty record, so repeated calls do
    // not pile up undo steps.
    if (!CanUndo() || m_current->m_pRecord->dwFlags == 0)
        return nullptr;
    return AddRecord(new tagHistoryRecord);
}

HISTNODE CEditHistory::MarkCut(HISTNODE node, BOOL bNoFloating)
{
    if (!node || !node->m_pRecord)
        return nullptr;
    tagHistoryRecord* r = node->m_pRecord;
    // Marks the existing record and adds none, so a cut is no undo step of its own. dwPending lets
    // Redo set the mark again after Undo has cleared it.
    r->dwFlags |= HRF_CUT;
    r->dwPending = HRF_CUT;
    r->bActive = TRUE;
    if (!m_pOwner)
        return node;
    // With bNoFloating the pixels simply vanish from the view; otherwise they are handed over to
    // float above the hole.
    if (bNoFloating) {
        m_pOwner->SetFloatingPicture(nullptr, FALSE);
    } else {
        CRgn rgn;
        HBITMAP pic = GetFloatingPictureAt(node, &rgn);
        m_pOwner->SetFloatingPicture(pic ? new CFloatPicture(pic, (HRGN)rgn.Detach()) : nullptr, FALSE);
    }
    return node;
}

HISTNODE CEditHistory::MarkLift(HISTNODE node)
{
    if (!node || !node->m_pRecord)
        return nullptr;
    tagHistoryRecord* r = node->m_pRecord;
    // Unlike a cut, a lift paints nothing in ApplyRecord: the picture stays whole and a copy of
    // the selected pixels floats over it.
    r->dwFlags |= HRF_LIFT;
    r->dwPending = HRF_LIFT;
    r->bActive = TRUE;
    if (m_pOwner) {
        CRgn rgn;
        HBITMAP pic = GetFloatingPictureAt(node, &rgn);
        m_pOwner->SetFloatingPicture(pic ? new CFloatPicture(pic, (HRGN)rgn.Detach()) : nullptr, FALSE);
    }
    return node;
}

void CEditHistory::UnmarkCut(HISTNODE node)
{
    if (!node || !node->m_pRecord)
        return;
    node->m_pRecord->dwFlags &= ~HRF_CUT;
    // Cleared too, or the next Redo past this record would bring the cut back.
    node->m_pRecord->dwPending = 0;
}
