// The movie position slider: the skinned track bar's thumb over a groove
// in two colour schemes, with an in mark and an out mark that the user
// drags to cut a section of the movie.
#ifndef KEMUICTL_MOVIESLIDER_H
#define KEMUICTL_MOVIESLIDER_H

#include <kemuictl/slider.h>

// Parts of the movie slider besides those of the track bar.
#define KEMMS_OUTMARK 6
#define KEMMS_INMARK  7
// A mark that is not set.
#define KEMMS_NOMARK_IN  ((int)0x80000000)
#define KEMMS_NOMARK_OUT 0x7FFFFFFF

class KEMUICTL_API CKemMovieSliderCtrl : public CKemSliderCtrl {
public:
    CKemMovieSliderCtrl();
    ~CKemMovieSliderCtrl() override;

    // Marks in slider units; an in mark below the minimum lies at the
    // track's left end, an out mark above the maximum at its right end.
    void SetMark(int in, int out);
    int GetLeftMark() const;
    int GetRightMark() const;
    void ClearMark();
    BOOL EnableInsideMark(BOOL inside);

    BOOL GetItemRect(int part, RECT* rect) const override;
    int ItemHitTest(CPoint pt) const override;
    LPCSTR GetWndClassName() const override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    HBITMAP m_bkBitmap;    // background, groove and marks of the client size
    void* m_bkBits;
    SIZE m_bkSize;
    int m_leftMargin;
    int m_bottomMargin;
    RECT m_track;          // the span of thumb centres
    RECT m_prevThumb;      // where the thumb was last drawn, empty for none
    BOOL m_insideMark;
    int m_hotPart;
    int m_inMark;          // pixel x in the track, KEMMS_NOMARK_IN for none
    int m_outMark;         // pixel x in the track, KEMMS_NOMARK_OUT for none

    void CreateBkBitmap(CDC* pDC);
    // Rebuilds the background and repaints the whole slider at once.
    void Rebuild();

private:
    double PixelsPerUnit() const;
    int MarkValue(int mark) const;
    void DrawGroove();
    void Draw(HDC dc, bool whole);
    void OnSize(int cx, int cy);
    bool OnMarkPress(CPoint pt);
    void OnMarkDrag(CPoint pt);
    void NotifyMark();
    void FreeBackground();
};

#endif
